// A serial line as the UART's register core sees it: neutral line parameters and the
// interface every backend (device, in-process peer) implements.
//
// Timing: one line-status read stands for status_read_nanoseconds of real time, so a poll
// limit of 30,000 lasts about 60 ms and one of 500,000 about 1 s. A backend that waits blocks
// (poll() on the line and the keyboard together); it never spins.
#pragma once

#include <cstdint>

#include "platform/line/line_status.hpp"

namespace pc {

constexpr std::uint64_t status_read_nanoseconds = 2000;

struct LineParams {
    std::uint32_t bits_per_second = 0;  // 115,200 / divisor; 0 while the divisor is 0
    int data_bits = 8;                  // 5..8
    char parity = 'N';                  // 'N', 'O', 'E', 'M' (mark), 'S' (space)
    int stop_bits = 1;                  // 1 or 2
    friend bool operator==(const LineParams&, const LineParams&) = default;
};

// Line-status reads a backend has answered ahead: while `reads` is not 0, a status read is
// `lsr` and reaches no backend, a few instructions. The backend that hands one out keeps it
// true: nothing it models changes until its next call, which settles the reads used.
struct StatusShortcut {
    std::uint32_t reads = 0;
    std::uint8_t lsr = 0;
};

class LineBackend {
  public:
    virtual ~LineBackend() = default;
    // The register core applies new parameters when the divisor-latch bit is cleared.
    virtual void configure(const LineParams& params) = 0;
    virtual void set_modem_lines(bool dtr, bool rts) = 0;
    // One read of the line status register: LSR_DR when a received byte waits, LSR_THRE and
    // LSR_TEMT when a byte can be written. This is where a backend keeps time.
    virtual std::uint8_t line_status() = 0;
    // The receive buffer register: the next received byte (the last one again when none).
    virtual std::uint8_t receive() = 0;
    // The transmit holding register.
    virtual void transmit(std::uint8_t byte) = 0;
    // Whether a byte transmitted now goes anywhere: false while the device is not open or no
    // connection is up, when the byte is lost (the wire trace marks it).
    virtual bool line_up() const { return true; }
    // Bytes receive() has taken from the line so far; a read that repeats the last byte
    // leaves the count alone (the wire trace tells the two apart by it).
    virtual std::uint64_t bytes_taken() const = 0;
    // The program will read the line status at most `reads` more times before it gives up
    // waiting (its poll limit), until its next byte in or out: a backend that blocks may
    // block for what those reads take instead of waking on the way to pay for them.
    virtual void expect_status_reads(std::uint32_t /*reads*/) {}
    // The program will read at most `bytes` bytes in a row (the good reply to its request; a
    // shorter one may end it) before it writes again: a backend that blocks may take them in
    // together instead of waking for each.
    virtual void expect_received_bytes(std::uint32_t /*bytes*/) {}
    // Where the register core may answer status reads ahead (nullptr: every status read
    // reaches line_status, as the in-process line and the wire trace want).
    virtual StatusShortcut* status_shortcut() { return nullptr; }
};

}  // namespace pc

// The line to a real far end behind a COM port: a tty (built-in port, USB adapter,
// pseudo-terminal, tty_far_end.hpp) or a serial server on the network
// (platform/network/network_link.hpp), with the 8250's receive rule (receive_buffer.hpp) and
// the timing of a line that blocks (line_timing.hpp). It does the I/O; the timing decides.
//
// Interface summary:
//   RealLine(path, name, deliver_step)
//                              a tty; nothing is opened yet: the device is opened at the first
//                              byte in or out; name ("COM1") leads the reason when it cannot
//                              be opened
//   RealLine(far_end, deliver_step)
//                              the same on another far end
//   configure, set_modem_lines, line_status, receive, transmit   as LineBackend
//   is_open(), opens()         whether the far end is open now, and how often it was opened
//   deliver_held()             the bytes held back leave, if any are: `deliver_step` (when
//                              given) is run for it a byte time after the first of them, from
//                              whatever wait is under way (a program that stopped using the
//                              port before it waited)
//   let_go()                   the program waits for a key: the bytes held back leave, then the
//                              far end is closed (the connection ended) until the next use
//
// Register writes alone open nothing: the settings are kept and applied at every open. A
// connection that the far end says is under way for the program's use (FarEnd::connecting) is
// waited for by the access that opened it, so that the program's time-outs begin once it is
// made; a key typed meanwhile ends the wait early (the next access waits on). After
// an error (an unplugged adapter: EIO, POLLHUP) the far end is closed and opened again at the
// next use, so reconnecting the cable needs no restart. A far end that cannot be opened is a
// port with no instrument. Bytes written back to back leave in one write when the program
// waits, a byte time after the first of them, or when the settings change; none is left
// behind when the line ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/far_end.hpp"
#include "platform/line/line.hpp"

namespace pc {

class RealLine final : public LineBackend {
  public:
    explicit RealLine(std::string path, std::string name = {}, void (*deliver_step)() = nullptr);
    explicit RealLine(std::unique_ptr<FarEnd> far_end, void (*deliver_step)() = nullptr);
    ~RealLine() override;
    RealLine(const RealLine&) = delete;
    RealLine& operator=(const RealLine&) = delete;

    bool is_open() const;
    int opens() const;
    void deliver_held();
    void let_go();

    void configure(const LineParams& params) override;
    void set_modem_lines(bool dtr, bool rts) override;
    std::uint8_t line_status() override;
    std::uint8_t receive() override;
    void transmit(std::uint8_t byte) override;
    bool line_up() const override { return is_open(); }
    std::uint64_t bytes_taken() const override;
    void expect_status_reads(std::uint32_t reads) override;
    void expect_received_bytes(std::uint32_t bytes) override;
    StatusShortcut* status_shortcut() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc

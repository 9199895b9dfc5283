// A COM port with an in-process line, and the register sequences the programs use.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/com_ports.hpp"
#include "platform/line/peer_backend.hpp"
#include "platform/uart/registers.hpp"

namespace uart_test {

constexpr std::uint16_t com1 = 0x3F8;
constexpr std::uint16_t lsr = pc::LSR;

// Remembers what the line told it; answers nothing unless given bytes to send.
struct RecordingPeer final : pc::Peer {
    std::vector<pc::LineParams> lines;
    std::vector<std::uint8_t> bytes;
    int ticks = 0;
    int modem_changes = 0;
    void line_changed(const pc::LineParams& params) override { lines.push_back(params); }
    void modem_changed(bool, bool) override { ++modem_changes; }
    void from_pc(std::uint8_t byte, pc::PeerBackend&) override { bytes.push_back(byte); }
    void tick(pc::PeerBackend&) override { ++ticks; }
};

// COMn with a recording peer behind it; every UART back to power-on afterwards.
struct PeerPort {
    explicit PeerPort(int com = 1) {
        pc::reset_uarts();
        pc::attach_line(com, &line);
    }
    ~PeerPort() { pc::reset_uarts(); }
    PeerPort(const PeerPort&) = delete;
    PeerPort& operator=(const PeerPort&) = delete;
    RecordingPeer peer;
    pc::PeerBackend line{peer};
};

// The programs' port set-up: latch open, divisor, 8N1 with the latch closed, no interrupts,
// modem lines low.
inline void program_port(std::uint16_t base, std::uint16_t divisor,
                         std::uint8_t lcr = pc::LCR_WLEN8) {
    pc::outportb(base + pc::LCR, static_cast<std::uint8_t>(pc::LCR_DLAB | lcr));
    pc::outportb(base + pc::DLL, static_cast<std::uint8_t>(divisor & 0xFF));
    pc::outportb(base + pc::DLM, static_cast<std::uint8_t>(divisor >> 8));
    pc::outportb(base + pc::LCR, lcr);
    pc::outportb(base + pc::IER, 0x00);
    pc::outportb(base + pc::MCR, 0x00);
}

// The programs' wait for a status bit: at most `limit` reads of the line status register.
inline bool wait_for(std::uint16_t base, std::uint8_t bit, std::uint32_t limit) {
    for (std::uint32_t polls = 0; polls < limit; ++polls) {
        if ((pc::inportb(base + lsr) & bit) != 0) return true;
    }
    return false;
}

}  // namespace uart_test

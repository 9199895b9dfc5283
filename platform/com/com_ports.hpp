// The 8250 UARTs of the four COM ports, reached through port I/O.
//
// Interface summary:
//   inportb(port), outportb(port, value)   the PC's port I/O: 0x3F8 COM1, 0x2F8 COM2,
//                                          0x3E8 COM3, 0x2E8 COM4 and their registers +0..+7;
//                                          other ports read 0xFF and ignore writes
//   expect_status_reads(port, reads)       the program reads the line status register `port`
//                                          at most `reads` more times before it gives up
//                                          waiting (its poll limit), until its next byte in
//                                          or out: the wait blocks for what those reads take
//                                          instead of waking on the way to pay for them
//   expect_received_bytes(port, bytes)     the program reads the receive buffer register `port`
//                                          at most `bytes` times in a row, one byte each (the
//                                          good reply), before it writes again: the wait may
//                                          take them in together instead of waking for each
//   attach_line(com, backend)              puts a backend behind COMn (1..4); nullptr goes back
//                                          to the real line (HALVERN_COMn, default
//                                          /dev/ttyS0..3), opened at first use
//   let_go_of_ports()                      every device (network port) behind a COM port
//                                          closed until its next use, its locks gone: the
//                                          program stops using its ports (a key wait that
//                                          lasts, a stop: Ctrl-Z, unless HALVERN_KEEP_PORT
//                                          keeps them; its end, a signal)
//   reset_uarts()                          every UART back to its power-on state, every test
//                                          backend detached
//   com_of_base(base)                      1..4 for the base address of COM1..COM4, else 0
//
// Registers kept: receive buffer / transmit holding (+0), divisor latch low/high (+0/+1 while
// LCR bit 7 is set), interrupt enable (+1), line control (+3), modem control (+4, DTR bit 0,
// RTS bit 1), line status (+5). Clearing LCR bit 7 applies 115,200 / divisor bits per second,
// the data bits, parity and stop bits to the line.
#pragma once

#include <cstdint>

#include "platform/line/line.hpp"
#include "platform/uart/uart8250.hpp"

namespace pc {

namespace detail {
// The line status register a status loop read last, and its register core: the next read of
// it is the core's own, inline, with no call while the line answers reads ahead.
extern std::uint16_t polled_status_port;
extern Uart8250* polled_uart;
std::uint8_t read_port(std::uint16_t port);
}  // namespace detail

inline std::uint8_t inportb(std::uint16_t port) {
    if (port == detail::polled_status_port && detail::polled_uart != nullptr) {
        return detail::polled_uart->read(LSR);
    }
    return detail::read_port(port);
}
void outportb(std::uint16_t port, std::uint8_t value);
void expect_status_reads(std::uint16_t port, std::uint32_t reads);
void expect_received_bytes(std::uint16_t port, std::uint32_t bytes);

void attach_line(int com, LineBackend* backend);
void let_go_of_ports();
void reset_uarts();
int com_of_base(std::uint16_t base);

}  // namespace pc

// The 8250 UARTs of the four COM ports, reached through port I/O.
//
// Interface summary:
//   inportb(port), outportb(port, value)   the PC's port I/O: 0x3F8 COM1, 0x2F8 COM2,
//                                          0x3E8 COM3, 0x2E8 COM4 and their registers +0..+7;
//                                          other ports read 0xFF and ignore writes
//   attach_line(com, backend)              puts a backend behind COMn (1..4); nullptr goes back
//                                          to the device backend (HALVERN_COMn, default
//                                          /dev/ttyS0..3), opened at first use
//   reset_uarts()                          every UART back to its power-on state, every test
//                                          backend detached
//
// Registers kept: receive buffer / transmit holding (+0), divisor latch low/high (+0/+1 while
// LCR bit 7 is set), interrupt enable (+1), line control (+3), modem control (+4, DTR bit 0,
// RTS bit 1), line status (+5). Clearing LCR bit 7 applies 115,200 / divisor bits per second,
// the data bits, parity and stop bits to the line.
#pragma once

#include <cstdint>

#include "platform/uart/line.hpp"

namespace pc {

std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

void attach_line(int com, LineBackend* backend);
void reset_uarts();

}  // namespace pc

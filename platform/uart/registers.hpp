// The 8250's registers as the datasheet names them: offsets from the port's base address and
// the bits of each. Shared by the register core, the serial driver and the tests, so that a
// register write reads `outportb(base + LCR, LCR_DLAB | LCR_WLEN8)`.
#pragma once

#include <cstdint>

#include "platform/line/line_status.hpp"

namespace pc {

// Register offsets.
constexpr unsigned RBR = 0;  // receive buffer (read, DLAB clear)
constexpr unsigned THR = 0;  // transmit holding (write, DLAB clear)
constexpr unsigned DLL = 0;  // divisor latch low (DLAB set)
constexpr unsigned DLM = 1;  // divisor latch high (DLAB set)
constexpr unsigned IER = 1;  // interrupt enable (DLAB clear)
constexpr unsigned IIR = 2;  // interrupt identification (read)
constexpr unsigned LCR = 3;  // line control
constexpr unsigned MCR = 4;  // modem control
constexpr unsigned LSR = 5;  // line status
constexpr unsigned MSR = 6;  // modem status
constexpr unsigned SCR = 7;  // scratch

// Line control register.
constexpr std::uint8_t LCR_WLS = 0x03;    // word length select: 5 + value data bits
constexpr std::uint8_t LCR_WLEN8 = 0x03;  // 8 data bits
constexpr std::uint8_t LCR_STB = 0x04;    // two stop bits
constexpr std::uint8_t LCR_PEN = 0x08;    // parity enable
constexpr std::uint8_t LCR_EPS = 0x10;    // even parity select
constexpr std::uint8_t LCR_SPAR = 0x20;   // stick parity
constexpr std::uint8_t LCR_BRK = 0x40;    // break
constexpr std::uint8_t LCR_DLAB = 0x80;   // divisor latch access

// Line status register: the bits a line reports (platform/line/line_status.hpp).

// Modem control register.
constexpr std::uint8_t MCR_DTR = 0x01;
constexpr std::uint8_t MCR_RTS = 0x02;
constexpr std::uint8_t MCR_OUT1 = 0x04;
constexpr std::uint8_t MCR_OUT2 = 0x08;
constexpr std::uint8_t MCR_LOOP = 0x10;

// Interrupt enable and identification registers.
constexpr std::uint8_t IER_MASK = 0x0F;  // the four interrupt enables
constexpr std::uint8_t IIR_NO_INT = 0x01;
constexpr std::uint8_t MCR_MASK = 0x1F;  // the five bits the chip keeps

}  // namespace pc

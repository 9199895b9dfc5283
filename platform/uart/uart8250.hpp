// The register core of one 8250 UART: what the chip does with register reads and writes.
// It knows no OS and no port addresses (com_ports.cpp maps those).
//
// Interface summary:
//   Uart8250::reset()            the power-on state; the line stays attached
//   Uart8250::attach(line)       the backend behind the chip (nullptr: no cable: nothing is
//                                received, bytes written are lost); a programmed chip hands
//                                its line settings and modem lines to a new backend
//   Uart8250::read(offset)       one register read, offset 0..7 from the base
//   Uart8250::write(offset, v)   one register write
//   Uart8250::line_params()      speed and format as the divisor latch and LCR give them
//   line_params_of(lcr, div)     the same from raw register values
//
// The line sees one LineParams each time the divisor-latch bit is cleared (and when the format
// changes with it clear), so no backend repeats 115,200 / divisor. MCR writes drive DTR and RTS.
#pragma once

#include <cstdint>

#include "platform/uart/line.hpp"

namespace pc {

constexpr std::uint32_t uart_clock_bps = 115200;  // 1.8432 MHz / 16

// Register offsets.
constexpr unsigned UART_RBR = 0;  // receive buffer (read, DLAB clear)
constexpr unsigned UART_THR = 0;  // transmit holding (write, DLAB clear)
constexpr unsigned UART_DLL = 0;  // divisor latch low (DLAB set)
constexpr unsigned UART_DLM = 1;  // divisor latch high (DLAB set)
constexpr unsigned UART_IER = 1;  // interrupt enable (DLAB clear)
constexpr unsigned UART_IIR = 2;  // interrupt identification (read)
constexpr unsigned UART_LCR = 3;  // line control
constexpr unsigned UART_MCR = 4;  // modem control
constexpr unsigned UART_LSR = 5;  // line status
constexpr unsigned UART_MSR = 6;  // modem status
constexpr unsigned UART_SCR = 7;  // scratch

// Line control register.
constexpr std::uint8_t LCR_WLS = 0x03;   // word length select: 5 + value data bits
constexpr std::uint8_t LCR_STB = 0x04;   // two stop bits
constexpr std::uint8_t LCR_PEN = 0x08;   // parity enable
constexpr std::uint8_t LCR_EPS = 0x10;   // even parity select
constexpr std::uint8_t LCR_SPAR = 0x20;  // stick parity
constexpr std::uint8_t LCR_BRK = 0x40;   // break
constexpr std::uint8_t LCR_DLAB = 0x80;  // divisor latch access

// Modem control register.
constexpr std::uint8_t MCR_DTR = 0x01;
constexpr std::uint8_t MCR_RTS = 0x02;
constexpr std::uint8_t MCR_OUT1 = 0x04;
constexpr std::uint8_t MCR_OUT2 = 0x08;
constexpr std::uint8_t MCR_LOOP = 0x10;

constexpr std::uint8_t IER_MASK = 0x0F;
constexpr std::uint8_t MCR_MASK = 0x1F;
constexpr std::uint8_t IIR_NO_INT = 0x01;

LineParams line_params_of(std::uint8_t lcr, std::uint16_t divisor);

class Uart8250 {
  public:
    Uart8250() = default;  // the member initializers below are the power-on state of reset()

    void reset();
    void attach(LineBackend* line);
    LineBackend* line() const { return line_; }

    std::uint8_t read(unsigned offset);
    void write(unsigned offset, std::uint8_t value);

    LineParams line_params() const { return line_params_of(lcr_, divisor_); }
    std::uint16_t divisor() const { return divisor_; }
    std::uint8_t lcr() const { return lcr_; }
    std::uint8_t mcr() const { return mcr_; }
    std::uint8_t ier() const { return ier_; }

  private:
    bool dlab() const { return (lcr_ & LCR_DLAB) != 0; }
    void write_lcr(std::uint8_t value);
    void write_mcr(std::uint8_t value);

    LineBackend* line_ = nullptr;
    std::uint16_t divisor_ = 0;
    std::uint8_t ier_ = 0;
    std::uint8_t lcr_ = 0;
    std::uint8_t mcr_ = 0;
    std::uint8_t scr_ = 0;
};

}  // namespace pc

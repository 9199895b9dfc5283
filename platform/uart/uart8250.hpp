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

#include "platform/line/line.hpp"
#include "platform/uart/registers.hpp"

namespace pc {

constexpr std::uint32_t uart_clock_bps = 115200;  // 1.8432 MHz / 16

LineParams line_params_of(std::uint8_t lcr, std::uint16_t divisor);

class Uart8250 {
  public:
    Uart8250() = default;  // in its power-on state

    void reset();
    void attach(LineBackend* line);
    LineBackend* line() const { return line_; }

    // A line-status read the line answered ahead costs no call.
    std::uint8_t read(unsigned offset) {
        if (offset == LSR && shortcut_ != nullptr && shortcut_->reads != 0) {
            --shortcut_->reads;
            return shortcut_->lsr;
        }
        return read_register(offset);
    }
    void write(unsigned offset, std::uint8_t value);

    LineParams line_params() const { return line_params_of(regs_.lcr, regs_.divisor); }
    std::uint16_t divisor() const { return regs_.divisor; }
    std::uint8_t lcr() const { return regs_.lcr; }
    std::uint8_t mcr() const { return regs_.mcr; }
    std::uint8_t ier() const { return regs_.ier; }

  private:
    bool dlab() const { return (regs_.lcr & LCR_DLAB) != 0; }
    std::uint8_t read_register(unsigned offset);
    void write_lcr(std::uint8_t value);
    void write_mcr(std::uint8_t value);

    // Power-on state of the 8250: no interrupts enabled, 5N1 with the latch closed, modem lines
    // low. The divisor latch is undefined on the chip; it is 0 here.
    struct Registers {
        std::uint16_t divisor = 0;
        std::uint8_t ier = 0;
        std::uint8_t lcr = 0;
        std::uint8_t mcr = 0;
        std::uint8_t scr = 0;
    };

    LineBackend* line_ = nullptr;
    StatusShortcut* shortcut_ = nullptr;  // the line's, when it answers status reads ahead
    Registers regs_;
};

}  // namespace pc

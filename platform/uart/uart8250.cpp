/*
 * Turns register reads and writes into calls on the attached line. Speed and format reach it only
 * while the divisor latch is closed, so a program sets DLAB, writes both divisor halves, then
 * clears DLAB to apply them together. With no line attached, settings are still kept and the line
 * status shows an idle transmitter.
 */
#include "platform/uart/uart8250.hpp"

namespace pc {

LineParams line_params_of(std::uint8_t lcr, std::uint16_t divisor) {
    LineParams p;
    // Divisor 0, the reset value, gives speed 0 instead of a division by zero; 12 gives 115200 /
    // 12 = 9600.
    p.bits_per_second = divisor == 0 ? 0 : uart_clock_bps / divisor;
    p.data_bits = 5 + (lcr & LCR_WLS);
    p.stop_bits = (lcr & LCR_STB) != 0 ? 2 : 1;
    if ((lcr & LCR_PEN) == 0) {
        p.parity = 'N';
    } else if ((lcr & LCR_SPAR) != 0) {
        // Stick parity: the parity bit is the inverse of the even-parity select.
        p.parity = (lcr & LCR_EPS) != 0 ? 'S' : 'M';
    } else {
        p.parity = (lcr & LCR_EPS) != 0 ? 'E' : 'O';
    }
    return p;
}

void Uart8250::reset() {
    regs_ = Registers{};
}

void Uart8250::attach(LineBackend* line) {
    line_ = line;
    // Fetched anew with each line, or read() would go on counting down the previous line's
    // shortcut.
    shortcut_ = line_ != nullptr ? line_->status_shortcut() : nullptr;
    // With divisor 0 or the latch open the settings are incomplete; closing the latch later
    // configures the line.
    if (line_ == nullptr || regs_.divisor == 0 || dlab()) return;
    line_->configure(line_params());
    line_->set_modem_lines((regs_.mcr & MCR_DTR) != 0, (regs_.mcr & MCR_RTS) != 0);
}

std::uint8_t Uart8250::read_register(unsigned offset) {
    switch (offset) {
        case RBR:
            if (dlab()) return static_cast<std::uint8_t>(regs_.divisor & 0xFF);
            return line_ != nullptr ? line_->receive() : 0;
        case IER:
            if (dlab()) return static_cast<std::uint8_t>(regs_.divisor >> 8);
            return regs_.ier;
        case IIR:
            return IIR_NO_INT;
        case LCR:
            return regs_.lcr;
        case MCR:
            return regs_.mcr;
        case LSR:
            return line_ != nullptr ? line_->line_status() : (LSR_THRE | LSR_TEMT);
        case MSR:
            return 0;  // no modem status inputs are modelled
        case SCR:
            return regs_.scr;
        default:
            return 0xFF;
    }
}

void Uart8250::write(unsigned offset, std::uint8_t value) {
    switch (offset) {
        case THR:
            if (dlab()) {
                // Each half replaces only its own byte: 0x0C here and 0x00 through IER give
                // divisor 12.
                regs_.divisor = static_cast<std::uint16_t>((regs_.divisor & 0xFF00) | value);
            } else if (line_ != nullptr) {
                line_->transmit(value);
            }
            break;
        case IER:
            if (dlab()) {
                regs_.divisor = static_cast<std::uint16_t>((regs_.divisor & 0x00FF) | (value << 8));
            } else {
                regs_.ier = value & IER_MASK;
            }
            break;
        case LCR:
            write_lcr(value);
            break;
        case MCR:
            write_mcr(value);
            break;
        case SCR:
            regs_.scr = value;
            break;
        default:
            break;  // the 8250 has no FIFO control; LSR and MSR writes are factory tests
    }
}

void Uart8250::write_lcr(std::uint8_t value) {
    constexpr std::uint8_t format = LCR_WLS | LCR_STB | LCR_PEN | LCR_EPS | LCR_SPAR;
    const std::uint8_t old = regs_.lcr;
    regs_.lcr = value;
    if (dlab() || line_ == nullptr) return;
    const bool latch_closed = (old & LCR_DLAB) != 0;
    // Closing the latch configures the line even if the format stays the same, since the divisor
    // may be new: 0x83, then 0x03. With the latch already closed, only a changed format bit does.
    if (latch_closed || (old & format) != (value & format)) line_->configure(line_params());
}

void Uart8250::write_mcr(std::uint8_t value) {
    regs_.mcr = value & MCR_MASK;
    if (line_ != nullptr)
        line_->set_modem_lines((regs_.mcr & MCR_DTR) != 0, (regs_.mcr & MCR_RTS) != 0);
}

}  // namespace pc

#include "platform/uart/uart8250.hpp"

namespace pc {

LineParams line_params_of(std::uint8_t lcr, std::uint16_t divisor) {
    LineParams p;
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

// Power-on state of the 8250: no interrupts enabled, 5N1 with the latch closed, modem lines
// low, transmitter empty. The divisor latch is undefined on the chip; it is 0 here.
void Uart8250::reset() {
    divisor_ = 0;
    ier_ = 0;
    lcr_ = 0;
    mcr_ = 0;
    scr_ = 0;
}

void Uart8250::attach(LineBackend* line) {
    line_ = line;
    if (line_ == nullptr || divisor_ == 0 || dlab()) return;
    line_->configure(line_params());
    line_->set_modem_lines((mcr_ & MCR_DTR) != 0, (mcr_ & MCR_RTS) != 0);
}

std::uint8_t Uart8250::read(unsigned offset) {
    switch (offset) {
        case UART_RBR:
            if (dlab()) return static_cast<std::uint8_t>(divisor_ & 0xFF);
            return line_ != nullptr ? line_->receive() : 0;
        case UART_IER:
            if (dlab()) return static_cast<std::uint8_t>(divisor_ >> 8);
            return ier_;
        case UART_IIR:
            return IIR_NO_INT;
        case UART_LCR:
            return lcr_;
        case UART_MCR:
            return mcr_;
        case UART_LSR:
            return line_ != nullptr ? line_->line_status() : (LSR_THRE | LSR_TEMT);
        case UART_MSR:
            return 0;  // no modem status inputs are modelled
        case UART_SCR:
            return scr_;
        default:
            return 0xFF;
    }
}

void Uart8250::write(unsigned offset, std::uint8_t value) {
    switch (offset) {
        case UART_THR:
            if (dlab()) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
            } else if (line_ != nullptr) {
                line_->transmit(value);
            }
            break;
        case UART_IER:
            if (dlab()) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
            } else {
                ier_ = value & IER_MASK;
            }
            break;
        case UART_LCR:
            write_lcr(value);
            break;
        case UART_MCR:
            write_mcr(value);
            break;
        case UART_SCR:
            scr_ = value;
            break;
        default:
            break;  // the 8250 has no FIFO control; LSR and MSR writes are factory tests
    }
}

void Uart8250::write_lcr(std::uint8_t value) {
    constexpr std::uint8_t format = LCR_WLS | LCR_STB | LCR_PEN | LCR_EPS | LCR_SPAR;
    const std::uint8_t old = lcr_;
    lcr_ = value;
    if (dlab() || line_ == nullptr) return;
    const bool latch_closed = (old & LCR_DLAB) != 0;
    if (latch_closed || (old & format) != (value & format)) line_->configure(line_params());
}

void Uart8250::write_mcr(std::uint8_t value) {
    mcr_ = value & MCR_MASK;
    if (line_ != nullptr) line_->set_modem_lines((mcr_ & MCR_DTR) != 0, (mcr_ & MCR_RTS) != 0);
}

}  // namespace pc

// Programs the UART at `base`: the variant's data rate, 8 data bits, no parity, 1 stop bit,
// no interrupts, modem lines low. The order of the register writes is the chip's protocol.
#include "serial/initialize_port.hpp"

#include "platform/com/com_ports.hpp"
#include "platform/uart/registers.hpp"
#include "serial/variant.hpp"
#include "settings/choices.hpp"
#include "settings/settings.hpp"

namespace halvern {

namespace {

std::uint16_t divisor() {
    if (variant->fixed_divisor != 0) return variant->fixed_divisor;
    // `rate` only ever holds a table index; anything else keeps the first entry's rate.
    if (rate < 0 || rate >= static_cast<std::int16_t>(rates.size())) return rates[0].divisor;
    return rates[static_cast<std::size_t>(rate)].divisor;
}

}  // namespace

std::int16_t initialize_port() {
    const auto port = static_cast<std::uint16_t>(base);
    const std::uint16_t latch = divisor();
    using namespace pc;                          // the register names
    outportb(port + LCR, LCR_DLAB | LCR_WLEN8);  // 8N1: no parity, 1 stop bit
    outportb(port + DLL, static_cast<std::uint8_t>(latch & 0xFF));
    outportb(port + DLM, static_cast<std::uint8_t>(latch >> 8));
    outportb(port + LCR, LCR_WLEN8);
    outportb(port + IER, 0x00);  // no interrupts
    outportb(port + MCR, 0x00);  // DTR, RTS, OUT1, OUT2 low, no loop-back
    return 0;
}

}  // namespace halvern

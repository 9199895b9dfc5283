// What a line reports at each status read, in the bits of the 8250's line status register,
// which the register core hands on as they are.
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint8_t LSR_DR = 0x01;    // data ready: a received byte waits
constexpr std::uint8_t LSR_THRE = 0x20;  // transmit holding register empty: a byte can be written
constexpr std::uint8_t LSR_TEMT = 0x40;  // transmitter empty

}  // namespace pc

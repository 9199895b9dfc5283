// The UART divisor for each entry of the rate table (bits per second = 115,200 / divisor).
#pragma once

#include <array>
#include <cstdint>

namespace halvern {

constexpr std::array<std::uint16_t, 5> rate_divisors{12, 24, 48, 96, 384};

}  // namespace halvern

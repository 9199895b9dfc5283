// How long a character takes on a serial line, in nanoseconds (platform/monotonic_clock.hpp).
//
// Interface summary:
//   character_time(p)    one character on the wire (start, data, parity and stop bits) at the
//                        line's speed; 10 bits at 9600 bps before the program set a speed
#pragma once

#include <cstdint>
#include <optional>

#include "platform/line/line.hpp"
#include "platform/monotonic_clock.hpp"

namespace pc {

constexpr std::uint32_t fallback_bps = 9600;  // before the program sets a speed

constexpr std::uint32_t line_bps(const std::optional<LineParams>& params) {
    return params && params->bits_per_second != 0 ? params->bits_per_second : fallback_bps;
}

constexpr Nanoseconds character_time(const std::optional<LineParams>& params) {
    const int bits =
        params ? 1 + params->data_bits + (params->parity == 'N' ? 0 : 1) + params->stop_bits : 10;
    return bits * nanoseconds_per_second / line_bps(params);
}

}  // namespace pc

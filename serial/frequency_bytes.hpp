// A frequency of the binary frames: five packed-decimal bytes with the least significant pair
// first, ten digits with 1 Hz resolution. The tools send and read it so, and the simulated
// instruments answer so.
//
// Interface summary:
//   FrequencyBytes          the five bytes in reply order
//   frequency_bytes(hz)     the five bytes of a frequency (its lowest ten digits)
//   frequency_hz(f)         the frequency in Hz
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "serial/packed_decimal.hpp"

namespace halvern {

using FrequencyBytes = std::span<const std::uint8_t, 5>;

constexpr std::array<std::uint8_t, 5> frequency_bytes(std::uint64_t hz) {
    std::array<std::uint8_t, 5> bytes{};
    for (auto& byte : bytes) {
        byte = packed_pair(hz);
        hz /= 100;
    }
    return bytes;
}

constexpr std::uint64_t frequency_hz(FrequencyBytes frequency) {
    std::uint64_t hz = 0;
    for (std::size_t i = frequency.size(); i-- > 0;) {
        hz = hz * 100 + static_cast<std::uint64_t>(decimal(frequency[i]));
    }
    return hz;
}

}  // namespace halvern

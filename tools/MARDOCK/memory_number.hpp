// The memory number of a download: four decimal digits 0000 to 9999, sent as two packed-decimal
// bytes, most significant first (memory 1234 travels as 12 34).
#pragma once

#include <cstdint>

namespace mardock {

struct MemoryNumber {
    std::uint8_t mem_1000 = 0;
    std::uint8_t mem_100 = 0;
    std::uint8_t mem_10 = 0;
    std::uint8_t mem_1 = 0;

    constexpr std::uint8_t high_byte() const {
        return static_cast<std::uint8_t>(mem_1000 * 16 + mem_100);
    }
    constexpr std::uint8_t low_byte() const {
        return static_cast<std::uint8_t>(mem_10 * 16 + mem_1);
    }
    constexpr bool is_zero() const { return (mem_1000 | mem_100 | mem_10 | mem_1) == 0; }

    // Adds 1, each digit carrying into the next; false when 9999 wraps to 0000.
    constexpr bool advance() {
        for (std::uint8_t* digit : {&mem_1, &mem_10, &mem_100, &mem_1000}) {
            if (++*digit <= 9) return true;
            *digit = 0;
        }
        return false;
    }
};

}  // namespace mardock

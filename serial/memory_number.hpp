// The memory number of a frequency-memory download: four decimal digits 0000 to 9999, each
// held by its decade, sent as two packed-decimal bytes, most significant first (memory 1234
// travels as 12 34).
//
// Interface summary:
//   MemoryNumber            `mem_1000`, `mem_100`, `mem_10`, `mem_1`; all 0 at the start
//   high_byte(), low_byte() the two bytes of a request, `mem_1000` x 16 + `mem_100` first
//   is_zero()               memory 0000
//   advance()               adds 1, a digit passing 9 carrying into the next; false when 9999
//                           wraps to 0000
#pragma once

#include <cstdint>
#include <initializer_list>

namespace halvern {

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

    constexpr bool advance() {
        for (std::uint8_t* digit : {&mem_1, &mem_10, &mem_100, &mem_1000}) {
            if (++*digit <= 9) return true;
            *digit = 0;
        }
        return false;
    }
};

}  // namespace halvern

// One line of the frequency list: "ffff.ffffff",ccccc (19 characters), built from the replies
// to the memory frequency and memory count requests.
//
// Interface summary:
//   Record               the text buffer of one line, NUL-terminated
//   put_frequency(r, f)  characters 1-14 from a frequency reply: a double quote, the megahertz
//                        digits of bytes 10 and 9, a point, the digits of bytes 8, 7 and 6, a
//                        double quote and a comma
//   put_count(r, c)      characters 15-19 from a count reply: the low digit of byte 6, both
//                        digits of bytes 7 and 8; then the NUL
#pragma once

#include <array>
#include <cstdint>

#include "serial/serial.hpp"

namespace mardock {

using Record = std::array<char, 81>;
using Reply = std::array<std::uint8_t, 32>;

constexpr void put_frequency(Record& r, const Reply& f) {
    r[0] = '"';
    r[1] = halvern::high_digit(f[10]);
    r[2] = halvern::low_digit(f[10]);
    r[3] = halvern::high_digit(f[9]);
    r[4] = halvern::low_digit(f[9]);
    r[5] = '.';
    for (int i = 0; i < 3; ++i) {
        r[6 + 2 * i] = halvern::high_digit(f[8 - i]);
        r[7 + 2 * i] = halvern::low_digit(f[8 - i]);
    }
    r[12] = '"';
    r[13] = ',';
}

constexpr void put_count(Record& r, const Reply& c) {
    r[14] = halvern::low_digit(c[6]);
    r[15] = halvern::high_digit(c[7]);
    r[16] = halvern::low_digit(c[7]);
    r[17] = halvern::high_digit(c[8]);
    r[18] = halvern::low_digit(c[8]);
    r[19] = '\0';
}

}  // namespace mardock

// A frequency of the binary frames, five packed-decimal bytes with the least significant pair
// first (1 Hz resolution), as text: four megahertz digits, a point and six more, leading zeros
// kept ("0146.520000").
//
// Interface summary:
//   FrequencyBytes              the five bytes in reply order
//   frequency_text_length       11
//   put_packed_digits(out, byte)  both digits of a packed-decimal byte, the high half
//                               first; returns the end
//   put_frequency_text(out, f)  the eleven characters, no NUL; returns the end
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "serial/serial.hpp"

namespace halvern {

using FrequencyBytes = std::span<const std::uint8_t, 5>;

constexpr std::size_t frequency_text_length = 11;

constexpr char* put_packed_digits(char* out, std::uint8_t byte) {
    *out++ = high_digit(byte);
    *out++ = low_digit(byte);
    return out;
}

constexpr char* put_frequency_text(char* out, FrequencyBytes frequency) {
    out = put_packed_digits(out, frequency[4]);  // 1 GHz, 100 MHz
    out = put_packed_digits(out, frequency[3]);  // 10 MHz, 1 MHz
    *out++ = '.';
    out = put_packed_digits(out, frequency[2]);   // 100 kHz, 10 kHz
    out = put_packed_digits(out, frequency[1]);   // 1 kHz, 100 Hz
    return put_packed_digits(out, frequency[0]);  // 10 Hz, 1 Hz
}

}  // namespace halvern

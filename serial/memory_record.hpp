// One memory's line of a frequency list: "ffff.ffffff",ccccc (19 characters), built in an
// 81-character text buffer from the memory frequency reply and then the memory count reply.
//
// Interface summary:
//   CountBytes                      the three packed-decimal count bytes in reply order
//   memory_record_length            19
//   start_memory_record(out, f)     characters 1-14: a double quote, the frequency text, a
//                                   double quote and a comma; then a NUL
//   finish_memory_record(out, c)    characters 15-19: the low digit of the first count byte
//                                   (its high digit is never written), both digits of the
//                                   other two; then the NUL
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/lines.hpp"
#include "serial/frequency_text.hpp"
#include "serial/serial.hpp"

namespace halvern {

using CountBytes = std::span<const std::uint8_t, 3>;

constexpr std::size_t memory_record_length = 19;
static_assert(records::text_length(records::memory_line) == memory_record_length);

constexpr void start_memory_record(std::array<char, 81>& out, FrequencyBytes frequency) {
    char* at = out.data();
    *at++ = '"';
    at = put_frequency_text(at, frequency);
    *at++ = '"';
    *at++ = ',';
    *at = '\0';
}

constexpr void finish_memory_record(std::array<char, 81>& out, CountBytes count) {
    char* at = out.data() + 14;
    *at++ = low_digit(count[0]);
    at = put_packed_digits(at, count[1]);
    at = put_packed_digits(at, count[2]);
    *at = '\0';
}

}  // namespace halvern

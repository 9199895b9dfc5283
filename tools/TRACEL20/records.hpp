// The texts TRACEL20 writes: a downloaded memory's record and a logged frequency's line.
//
// Interface summary:
//   Text                   a record or line under construction (81 characters with its NUL)
//   put_frequency(out, f)  the eleven frequency characters "ffff.ffffff" from five packed-decimal
//                          bytes in reply order (least significant pair first)
//   start_record(out, f)   a memory record's first 14 characters: "ffff.ffffff",
//   finish_record(out, c)  its five count digits from the three count bytes (the first byte's
//                          high digit is not written), and the NUL: 19 characters in all
//   log_line(out, f, t)    the frequency, " MHz     " and the 24-character time stamp of t:
//                          44 characters and the NUL
//
// Every digit is '0' plus its half-byte, so leading zeros always stand.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>

namespace tracel20 {

using Text = std::array<char, 81>;
using FrequencyBytes = std::span<const std::uint8_t, 5>;
using CountBytes = std::span<const std::uint8_t, 3>;

constexpr std::size_t frequency_length = 11;
constexpr std::size_t record_length = 19;
constexpr std::size_t log_line_length = 44;

char* put_frequency(char* out, FrequencyBytes frequency);
void start_record(Text& out, FrequencyBytes frequency);
void finish_record(Text& out, CountBytes count);
void log_line(Text& out, FrequencyBytes frequency, const std::tm& local);

}  // namespace tracel20

// A logged frequency's line, as TRACEL20 writes it to the file and the log area.
//
// Interface summary:
//   Text                   the line under construction (81 characters with its NUL)
//   log_line(out, f, t)    the frequency text, " MHz     " and the 24-character time stamp of t:
//                          44 characters and the NUL
#pragma once

#include <array>
#include <cstddef>
#include <ctime>

#include "records/lines.hpp"
#include "serial/frequency_text.hpp"

namespace tracel20 {

using Text = std::array<char, 81>;

constexpr std::size_t log_line_length = 44;
static_assert(records::text_length(records::tracel20_log_line) == log_line_length);

void log_line(Text& out, halvern::FrequencyBytes frequency, const std::tm& local);

}  // namespace tracel20

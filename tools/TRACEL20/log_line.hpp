// A logged frequency's line, as TRACEL20 writes it to the file and the log area: the
// recorder's current frequency and the PC's local time (records/tracel20_log_line.hpp).
//
// Interface summary:
//   Text                   the line under construction (81 characters with its NUL)
//   log_line(out, f, t)    the line of frequency bytes f at broken-down local time t: 44
//                          characters and the NUL
#pragma once

#include <ctime>

#include "records/layout.hpp"
#include "serial/frequency_bytes.hpp"

namespace tracel20 {

using Text = records::Text;

void log_line(Text& out, halvern::FrequencyBytes frequency, const std::tm& local);

}  // namespace tracel20

// A line of FREQ.DAT or MEMORY.TXT as halvern-export takes it: the record's form read by
// records/ (read_record.hpp), then its values checked, so that only dates, times and positions
// that can be go on to the formats.
//
// Interface summary:
//   parse_record(line, record)   line without its newline; empty result: the record is filled
//                                (texts point into line); otherwise what is wrong, for example
//                                "column 12: a digit expected in a RIVDL_20 memory line" or
//                                "day 31 is not in month 04 of 2002"
//   weekday_disagrees(record)    the line names another weekday than its date falls on
#pragma once

#include <string>
#include <string_view>

#include "export/record.hpp"

namespace exporter {

std::string parse_record(std::string_view line, Record& record);

bool weekday_disagrees(const Record& record);

}  // namespace exporter

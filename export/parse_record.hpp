// The inverse of the tools' record writers: one line of FREQ.DAT or MEMORY.TXT back into its
// fields. The kind of a line follows from its form alone (its length and fixed characters);
// a line either is a record that the tool's writer would give back character for character,
// or it is refused with the reason.
//
// Interface summary:
//   parse_record(line, record)   line without its newline; empty result: the record is filled
//                                (texts point into line); otherwise what is wrong, for example
//                                "column 12: a digit expected in a RIVDL_20 memory line"
//   weekday_disagrees(record)    the line names another weekday than its date falls on
//   tracel20_weekdays, rivdl_20_weekdays, month_names   as the lines write them (records/)
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "export/record.hpp"
#include "records/names.hpp"

namespace exporter {

std::string parse_record(std::string_view line, Record& record);

bool weekday_disagrees(const Record& record);

using records::month_names;
using records::tracel20_weekdays;
constexpr auto rivdl_20_weekdays = records::rivdl_20_day_names;

}  // namespace exporter

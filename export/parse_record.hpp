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
//   day_names / month_names      as the lines write them
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "export/record.hpp"

namespace exporter {

std::string parse_record(std::string_view line, Record& record);

bool weekday_disagrees(const Record& record);

constexpr std::array<std::string_view, 7> tracel20_weekdays{"Sun", "Mon", "Tue", "Wed",
                                                            "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> rivdl_20_weekdays{"SUN", "MON", "TUE", "WED",
                                                            "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace exporter

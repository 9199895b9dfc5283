// TRACEL20's log line: a logged frequency and the PC's local date and time,
// "0151.625000 MHz     Sat Mar 02 14:05:09 2002" (44 characters). The weekday and month are
// English whatever the locale.
//
// Interface summary:
//   tracel20_log_line               the pattern: dddd.dddddd MHz     W m dd dd:dd:dd dddd
//   tracel20_log_line_layout        the pattern laid out (its length: 44)
//   put_tracel20_log_line(out, hz, t)  the line of frequency hz logged at t, NUL-terminated
//   read_tracel20_log_line(line, r)    the frequency and time of a line that fits the layout;
//                                      a name that is none gives weekday -1 or month 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/layout.hpp"
#include "records/names.hpp"
#include "records/record.hpp"

namespace records {

inline constexpr std::string_view tracel20_log_line = "dddd.dddddd MHz     W m dd dd:dd:dd dddd";
inline constexpr Layout tracel20_log_line_layout = layout_of(tracel20_log_line);

namespace tracel20_fields {

// A name out of its range is folded back into it rather than read past a table's end.
constexpr std::size_t wrapped(int value, std::size_t size) {
    const int n = static_cast<int>(size);
    return static_cast<std::size_t>((value % n + n) % n);
}

// A number below zero is written as zeros.
constexpr std::uint64_t at_least_zero(int value) {
    return value < 0 ? 0u : static_cast<std::uint64_t>(value);
}

}  // namespace tracel20_fields

constexpr void put_tracel20_log_line(Text& out, std::uint64_t frequency_hz, const Stamp& t) {
    using tracel20_fields::at_least_zero;
    using tracel20_fields::wrapped;
    FieldWriter line(tracel20_log_line_layout, out);
    line.number(frequency_hz, 10);
    line.name(tracel20_weekdays[wrapped(t.weekday, tracel20_weekdays.size())]);
    line.name(month_names[wrapped(t.month - 1, month_names.size())]);
    line.number(at_least_zero(t.day), 2);
    line.number(at_least_zero(t.hour), 2);
    line.number(at_least_zero(t.minute), 2);
    line.number(at_least_zero(t.second), 2);
    line.number(at_least_zero(t.year), 4);
}

constexpr void read_tracel20_log_line(std::string_view text, Record& r) {
    FieldReader line(tracel20_log_line_layout, text);
    r.frequency_hz = line.number(10);
    r.has_time = true;
    r.time.weekday = line.name(tracel20_weekdays);
    r.time.month = line.name(month_names) + 1;
    r.time.day = line.integer(2);
    r.time.hour = line.integer(2);
    r.time.minute = line.integer(2);
    r.time.second = line.integer(2);
    r.time.year = line.integer(4);
}

}  // namespace records

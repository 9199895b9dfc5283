// The 24-character time stamp of a logged frequency: "Sat Mar 02 14:05:09 2002".
//
// English weekday and month names whatever the locale, the day of the month as two digits,
// 24-hour time, four-digit year. Built from the broken-down local time, not through the C
// library's locale.
#pragma once

#include <cstddef>
#include <ctime>

namespace tracel20 {

constexpr std::size_t time_stamp_length = 24;

// Writes the 24 characters (no NUL) and returns the position after them.
char* put_time_stamp(char* out, const std::tm& local);

}  // namespace tracel20

// Dates of the proleptic Gregorian calendar, without time zones: the tools' time stamps are
// the PC's or the instrument's local time and say nothing of a zone.
//
// Interface summary:
//   days_in_month(year, month)       28 to 31
//   days_from_civil(year, m, d)      days since 1970-01-01
//   weekday_of(year, m, d)           0 Sunday .. 6 Saturday
//   seconds_of(stamp)                seconds since 1970-01-01T00:00:00, for ordering and axes
//   stamp_of(seconds)                the inverse (weekday filled in)
//   put_iso(out, stamp)              "YYYY-MM-DDTHH:MM:SS", 19 characters; returns the end
#pragma once

#include <cstdint>

#include "export/record.hpp"

namespace exporter {

constexpr bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int days_in_month(int year, int month) {
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// After H. Hinnant's days_from_civil.
constexpr std::int64_t days_from_civil(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr int weekday_of(int year, int month, int day) {
    const std::int64_t days = days_from_civil(year, month, day);
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

constexpr std::int64_t seconds_of(const Stamp& s) {
    return days_from_civil(s.year, s.month, s.day) * 86400 + s.hour * 3600 + s.minute * 60 +
           s.second;
}

Stamp stamp_of(std::int64_t seconds);

char* put_iso(char* out, const Stamp& stamp);

}  // namespace exporter

/*
 * Turns a count of seconds since 1970 into a calendar stamp and writes a stamp as fixed-width ISO
 * text. The date arithmetic uses years that begin in March, which puts the leap day last.
 */
#include "export/calendar.hpp"

namespace exporter {

// After H. Hinnant's civil_from_days.
Stamp stamp_of(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so a time before 1970 is shifted to a non-negative
    // remainder: -1 becomes day -1, second 86399.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    Stamp s;
    s.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    s.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    s.year = static_cast<int>(yoe + era * 400 + (s.month <= 2 ? 1 : 0));
    s.hour = static_cast<int>(rest / 3600);
    s.minute = static_cast<int>(rest / 60 % 60);
    s.second = static_cast<int>(rest % 60);
    s.weekday = weekday_of(s.year, s.month, s.day);
    return s;
}

namespace {

// Fills from the right, so short values get leading zeros: 7 in two digits gives "07". Digits
// beyond the width are dropped.
char* put_number(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

}  // namespace

char* put_iso(char* out, const Stamp& s) {
    out = put_number(out, s.year, 4);
    *out++ = '-';
    out = put_number(out, s.month, 2);
    *out++ = '-';
    out = put_number(out, s.day, 2);
    *out++ = 'T';
    out = put_number(out, s.hour, 2);
    *out++ = ':';
    out = put_number(out, s.minute, 2);
    *out++ = ':';
    return put_number(out, s.second, 2);
}

}  // namespace exporter

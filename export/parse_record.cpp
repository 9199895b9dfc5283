/*
 * Accepts a line in two stages: records::read_record fills the record from the text, then
 * check_stamp and check_angle test the values of the parts the record says it has. The first
 * complaint found is returned as text. A record refused by a value check stays filled, so callers
 * must look at the result before using it.
 */
#include "export/parse_record.hpp"

#include "export/calendar.hpp"
#include "records/read_record.hpp"

namespace exporter {
namespace {

// Keeps just the last two digits, so 7 gives 07.
std::string two_digits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string check_stamp(const Stamp& s) {
    if (s.month < 1 || s.month > 12) return "month " + two_digits(s.month) + " is not 01 to 12";
    // Must follow the month test, because days_in_month is asked about that month.
    if (s.day < 1 || s.day > days_in_month(s.year, s.month)) {
        return "day " + two_digits(s.day) + " is not in month " + two_digits(s.month) + " of " +
               std::to_string(s.year);
    }
    if (s.hour > 23 || s.minute > 59 || s.second > 59) {
        return two_digits(s.hour) + ":" + two_digits(s.minute) + ":" + two_digits(s.second) +
               " is not a time of day";
    }
    return {};
}

std::string check_angle(const Angle& a, int limit, std::string_view name) {
    if (a.minutes > 59)
        return std::string(name) + " minutes " + two_digits(a.minutes) + " are past 59";
    // The limit itself is allowed with nothing after it: latitude 90 degrees 00.00 passes, 90
    // degrees 00.01 does not.
    if (a.degrees > limit || (a.degrees == limit && (a.minutes | a.hundredths) != 0)) {
        return std::string(name) + " " + std::to_string(a.degrees) + " degrees is past " +
               std::to_string(limit);
    }
    return {};
}

}  // namespace

std::string parse_record(std::string_view line, Record& record) {
    if (std::string wrong = records::read_record(line, record); !wrong.empty()) return wrong;
    if (record.has_time) {
        if (std::string wrong = check_stamp(record.time); !wrong.empty()) return wrong;
    }
    if (record.has_fix) {
        if (std::string wrong = check_angle(record.fix.latitude, 90, "latitude"); !wrong.empty()) {
            return wrong;
        }
        if (std::string wrong = check_angle(record.fix.longitude, 180, "longitude");
            !wrong.empty()) {
            return wrong;
        }
    }
    return {};
}

// A mismatch does not refuse the line: parse_record lets it through and read_input prints a
// warning.
bool weekday_disagrees(const Record& r) {
    return r.has_time && weekday_of(r.time.year, r.time.month, r.time.day) != r.time.weekday;
}

}  // namespace exporter

#include "export/parse_record.hpp"

#include <algorithm>
#include <cstring>

#include "export/calendar.hpp"
#include "records/lines.hpp"
#include "records/pattern.hpp"

namespace exporter {
namespace {

// A line's layout, in the pattern language of the records (records/pattern.hpp).
struct Layout {
    Kind kind;
    std::string_view pattern;
    std::string_view name;
};

constexpr std::array<Layout, 4> layouts{{
    {Kind::memory, records::memory_line, "memory record"},
    {Kind::tracel20_log, records::tracel20_log_line, "TRACEL20 log line"},
    {Kind::rivdl_20_memory, records::rivdl_20_memory_line, "RIVDL_20 memory line"},
    {Kind::rivdl_20_log, records::rivdl_20_log_line, "RIVDL_20 log line"},
}};

using records::expected_text;
using records::fits;
using records::index_in;
using records::width_of;

// A layout spread out to one test per column, a character c passing when c - low <= span or
// c == other. A name's three columns let anything pass: fill() looks the name up and says when
// it is not one. Every line meets this test; mismatch() says where a line fails it.
// The tests as three rows of 80, the columns past the layout's end letting anything pass, so
// that the check is one fixed-length loop that the compiler turns into a few vector steps.
constexpr std::size_t widest = 80;
struct Columns {
    std::array<unsigned char, widest> low{}, other{};
    std::array<unsigned char, widest> span{};
    std::size_t length = 0;
};

constexpr void set_column(Columns& c, std::size_t i, char p) {
    const auto literal = static_cast<unsigned char>(p);
    switch (records::field_of(p)) {
        case records::Field::digit:
            c.low[i] = '0', c.span[i] = 9, c.other[i] = '0';
            break;
        case records::Field::north_south:
            c.low[i] = 'N', c.span[i] = 0, c.other[i] = 'S';
            break;
        case records::Field::east_west:
            c.low[i] = 'E', c.span[i] = 0, c.other[i] = 'W';
            break;
        default:  // a name's columns are set apart by columns_of
            c.low[i] = literal, c.span[i] = 0, c.other[i] = literal;
    }
}

constexpr Columns columns_of(std::string_view pattern) {
    Columns c;
    c.span.fill(255);  // any character
    for (char p : pattern) {
        if (width_of(p) == 3) {
            c.length += 3;
        } else {
            set_column(c, c.length++, p);
        }
    }
    return c;
}

constexpr std::array<Columns, layouts.size()> spread{
    columns_of(layouts[0].pattern), columns_of(layouts[1].pattern), columns_of(layouts[2].pattern),
    columns_of(layouts[3].pattern)};

bool fits_columns(std::string_view line, const Columns& columns) {
    std::array<unsigned char, widest> text{};
    std::memcpy(text.data(), line.data(), std::min(line.size(), widest));
    unsigned char all = 1;
    for (std::size_t i = 0; i < widest; ++i) {
        const unsigned char c = text[i];
        const bool in_range = static_cast<unsigned char>(c - columns.low[i]) <= columns.span[i];
        const bool other = c == columns.other[i];
        all &= static_cast<unsigned char>(in_range | other);  // no branch: one vector step
    }
    return all != 0;
}

// Empty when the line fits the layout, else the first column (1-based) that does not.
std::string mismatch(std::string_view line, const Layout& layout) {
    std::size_t at = 0;
    for (char p : layout.pattern) {
        const std::string_view part = line.substr(at, width_of(p));
        if (!fits(p, part)) {
            std::string what(expected_text(p));
            if (what.empty()) what = std::string("'") + p + "'";
            return "column " + std::to_string(at + 1) + ": " + what + " expected in a " +
                   std::string(layout.name);
        }
        at += part.size();
    }
    return {};
}

int number(std::string_view line, std::size_t at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (line[at + i] - '0');
    return value;
}

// "dddd.dddddd" at `at`.
std::uint64_t frequency_at(std::string_view line, std::size_t at) {
    return static_cast<std::uint64_t>(number(line, at, 4)) * 1'000'000u +
           static_cast<std::uint64_t>(number(line, at + 5, 6));
}

// "dd:dd:dd" at `at`.
void time_at(std::string_view line, std::size_t at, Stamp& s) {
    s.hour = number(line, at, 2);
    s.minute = number(line, at + 3, 2);
    s.second = number(line, at + 6, 2);
}

// "dd:dd.ddH" (latitude, two degree digits) or "ddd:dd.ddH" (longitude) at `at`.
Angle angle_at(std::string_view line, std::size_t at, std::size_t degree_digits) {
    Angle a;
    a.degrees = number(line, at, degree_digits);
    a.minutes = number(line, at + degree_digits + 1, 2);
    a.hundredths = number(line, at + degree_digits + 4, 2);
    a.hemisphere = line[at + degree_digits + 6];
    return a;
}

std::string two_digits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string check_stamp(const Stamp& s) {
    if (s.month < 1 || s.month > 12) return "month " + two_digits(s.month) + " is not 01 to 12";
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
    if (a.degrees > limit || (a.degrees == limit && (a.minutes | a.hundredths) != 0)) {
        return std::string(name) + " " + std::to_string(a.degrees) + " degrees is past " +
               std::to_string(limit);
    }
    return {};
}

// The time, day name, date and position of a RIVDL_20 line, from the time field at `at`:
// dd:dd:dd,WWW,MM-DD-YYYY,dd:dd.ddH,ddd:dd.ddH (the instrument's dates are month-day-year).
void rivdl_20_tail(std::string_view line, std::size_t at, Record& r) {
    r.has_time = true;
    time_at(line, at, r.time);
    r.time.weekday = index_in(rivdl_20_weekdays, line.substr(at + 9, 3));
    r.time.month = number(line, at + 13, 2);
    r.time.day = number(line, at + 16, 2);
    r.time.year = number(line, at + 19, 4);
    r.has_fix = true;
    r.fix.latitude = angle_at(line, at + 24, 2);
    r.fix.longitude = angle_at(line, at + 34, 3);
}

// Every field is set, those a kind lacks to their empty values (field by field: a whole new
// Record each line costs more than the rest of the parse).
void fill(std::string_view line, Kind kind, Record& r) {
    r.kind = kind;
    r.count = 0;
    r.bank = -1;
    r.number = -1;
    r.mh = r.ms = r.ml = r.ls = {};
    r.has_time = false;
    r.has_fix = false;
    switch (kind) {
        case Kind::memory:
            r.frequency_hz = frequency_at(line, 1);
            r.count = static_cast<std::uint32_t>(number(line, 14, 5));
            break;
        case Kind::tracel20_log:
            r.frequency_hz = frequency_at(line, 0);
            r.has_time = true;
            r.time.weekday = index_in(tracel20_weekdays, line.substr(20, 3));
            r.time.month = index_in(month_names, line.substr(24, 3)) + 1;
            r.time.day = number(line, 28, 2);
            time_at(line, 31, r.time);
            r.time.year = number(line, 40, 4);
            break;
        case Kind::rivdl_20_memory:
            r.bank = number(line, 0, 2);
            r.number = number(line, 3, 3);
            r.frequency_hz = frequency_at(line, 7);
            r.mh = line.substr(19, 5);
            r.ms = line.substr(25, 2);
            r.ml = line.substr(28, 1);
            rivdl_20_tail(line, 30, r);
            break;
        case Kind::rivdl_20_log:
            r.number = number(line, 0, 5);
            r.frequency_hz = frequency_at(line, 6);
            r.ls = line.substr(18, 2);
            rivdl_20_tail(line, 21, r);
            break;
    }
}

}  // namespace

std::string parse_record(std::string_view line, Record& record) {
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        const Layout& layout = layouts[k];
        if (line.size() != spread[k].length) continue;
        if (!fits_columns(line, spread[k])) return mismatch(line, layout);
        fill(line, layout.kind, record);
        const bool unnamed = record.time.weekday < 0 ||
                             (layout.kind == Kind::tracel20_log && record.time.month == 0);
        if (unnamed) return mismatch(line, layout);  // not a day's or a month's name
        if (record.has_time) {
            if (std::string wrong = check_stamp(record.time); !wrong.empty()) return wrong;
        }
        if (record.has_fix) {
            if (std::string wrong = check_angle(record.fix.latitude, 90, "latitude");
                !wrong.empty()) {
                return wrong;
            }
            if (std::string wrong = check_angle(record.fix.longitude, 180, "longitude");
                !wrong.empty()) {
                return wrong;
            }
        }
        return {};
    }
    if (line.empty()) return "an empty line, not a record";
    return "not a record of the tools (" + std::to_string(line.size()) +
           " characters; a memory record has 19, a TRACEL20 log line 44, a RIVDL_20 memory "
           "line 74 and its log line 65)";
}

bool weekday_disagrees(const Record& r) {
    return r.has_time && weekday_of(r.time.year, r.time.month, r.time.day) != r.time.weekday;
}

}  // namespace exporter

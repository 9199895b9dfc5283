// The pattern language in which the Rivelon's replies and the tools' record lines are written
// down, one character a field: 'd' a decimal digit, 'n' N or S, 'e' E or W, 'W' a weekday as
// TRACEL20 writes it (Sun), 'w' a day name as RIVDL_20 writes it (SUN), 'm' a month (Jan);
// every other character stands for itself. A name takes three characters of the text, every
// other field one.
//
// Interface summary:
//   Field, field_of(p)    what pattern character p stands for
//   width_of(p)           how many characters of the text it takes: 3 for a name, else 1
//   text_length(pattern)  how long a text of the pattern is
//   fits(p, part)         whether `part` (width_of(p) characters) is what p stands for
//   expected_text(p)      what p stands for, in words ("a digit"); empty for a literal
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/names.hpp"

namespace records {

enum class Field : std::uint8_t {
    literal,
    digit,
    north_south,
    east_west,
    weekday,
    day_name,
    month
};

constexpr Field field_of(char p) {
    switch (p) {
        case 'd':
            return Field::digit;
        case 'n':
            return Field::north_south;
        case 'e':
            return Field::east_west;
        case 'W':
            return Field::weekday;
        case 'w':
            return Field::day_name;
        case 'm':
            return Field::month;
        default:
            return Field::literal;
    }
}

constexpr std::size_t width_of(char p) {
    const Field f = field_of(p);
    return f == Field::weekday || f == Field::day_name || f == Field::month ? 3 : 1;
}

constexpr std::size_t text_length(std::string_view pattern) {
    std::size_t length = 0;
    for (const char p : pattern) length += width_of(p);
    return length;
}

constexpr bool fits(char p, std::string_view part) {
    if (part.size() < width_of(p)) return false;
    const char c = part[0];
    switch (field_of(p)) {
        case Field::digit:
            return c >= '0' && c <= '9';
        case Field::north_south:
            return c == 'N' || c == 'S';
        case Field::east_west:
            return c == 'E' || c == 'W';
        case Field::weekday:
            return index_in(tracel20_weekdays, part) >= 0;
        case Field::day_name:
            return index_in(rivdl_20_day_names, part) >= 0;
        case Field::month:
            return index_in(month_names, part) >= 0;
        case Field::literal:
            return c == p;
    }
    return false;
}

constexpr std::string_view expected_text(char p) {
    switch (field_of(p)) {
        case Field::digit:
            return "a digit";
        case Field::north_south:
            return "N or S";
        case Field::east_west:
            return "E or W";
        case Field::weekday:
            return "a weekday (Sun to Sat)";
        case Field::day_name:
            return "a day name (SUN to SAT)";
        case Field::month:
            return "a month (Jan to Dec)";
        case Field::literal:
            return {};
    }
    return {};
}

}  // namespace records

// RIVDL_20's memory and log lines, made of the Rivelon's replies: the record number, then each
// reply's data (from position 2 up to the one before its CR) after a comma, the weekday digit
// of a time reply written as its day name. The lines' patterns are put together from the
// replies' patterns by the same builder that puts a line together from the replies.
//
// Interface summary:
//   day_name(digit)           "MON" .. "SAT" for '1' .. '6', "SUN" for every other digit
//   Rivdl20Line               a line under construction, NUL-terminated throughout:
//     start()                 an empty line
//     add_number(digits)      a part of the record number and its comma: bank "03" and memory
//                             "012" make "03,012,", a log entry "00417,"
//     add_reply(reply, weekday)  a reply as received, its code to its CR
//     text(), view()          the line (74 characters for a memory, 65 for a log entry)
//   rivdl_20_memory_line, rivdl_20_log_line             the lines' patterns
//   rivdl_20_memory_line_layout, rivdl_20_log_line_layout   laid out
//   read_rivdl_20_memory_line(line, r), read_rivdl_20_log_line(line, r)
//                             the fields of a line that fits its layout; a name that is none
//                             gives weekday -1
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "records/layout.hpp"
#include "records/names.hpp"
#include "records/record.hpp"
#include "records/rivelon_replies.hpp"

namespace records {

// The digit has passed its reply's digit test.
constexpr std::string_view day_name(char digit) {
    const auto day = static_cast<std::size_t>(digit - '0');
    return rivdl_20_day_names[day < rivdl_20_day_names.size() ? day : 0];
}

class Rivdl20Line {
  public:
    constexpr void start() {
        length_ = 0;
        text_[0] = '\0';
        first_reply_ = true;
    }

    constexpr void add_number(std::string_view digits) {
        append(digits);
        append(",");
    }

    constexpr void add_reply(std::string_view reply, bool weekday) {
        add_fields(reply, weekday, day_name);
    }

    // `day(digit)`: what the weekday digit is written as.
    template <class DayText>
    constexpr void add_fields(std::string_view reply, bool weekday, DayText day) {
        if (!first_reply_) append(",");
        first_reply_ = false;
        for (std::size_t i = 2; i + 1 < reply.size(); ++i) {
            if (weekday && i == rivelon_weekday_position) {
                append(day(reply[i]));
            } else {
                append(reply.substr(i, 1));
            }
        }
    }

    constexpr const char* text() const { return text_.data(); }
    constexpr std::string_view view() const { return {text_.data(), length_}; }

  private:
    // Never past the buffer: the longest line, a memory's, takes 74 of its 80 characters.
    constexpr void append(std::string_view part) {
        for (const char c : part) {
            if (length_ + 1 < text_.size()) text_[length_++] = c;
        }
        text_[length_] = '\0';
    }

    Text text_{};
    std::size_t length_ = 0;
    bool first_reply_ = true;
};

template <std::size_t N>
constexpr Rivdl20Line rivdl_20_pattern(std::initializer_list<std::string_view> number,
                                       const std::array<RivelonReply, N>& replies) {
    Rivdl20Line line;
    for (const std::string_view part : number) line.add_number(part);
    for (const RivelonReply& reply : replies) {
        line.add_fields(reply.pattern, reply.weekday, [](char) { return std::string_view("w"); });
    }
    return line;
}

// The bank and the memory within it; the log entry's number.
inline constexpr Rivdl20Line rivdl_20_memory_pattern =
    rivdl_20_pattern({"dd", "ddd"}, rivelon_memory_replies);
inline constexpr Rivdl20Line rivdl_20_log_pattern =
    rivdl_20_pattern({"ddddd"}, rivelon_log_replies);
inline constexpr std::string_view rivdl_20_memory_line = rivdl_20_memory_pattern.view();
inline constexpr std::string_view rivdl_20_log_line = rivdl_20_log_pattern.view();
inline constexpr Layout rivdl_20_memory_line_layout = layout_of(rivdl_20_memory_line);
inline constexpr Layout rivdl_20_log_line_layout = layout_of(rivdl_20_log_line);

// "dd:dd.ddn" (a latitude, two degree digits) or "ddd:dd.dde" (a longitude, three).
constexpr Angle read_angle(FieldReader& line, std::size_t degree_digits) {
    Angle a;
    a.degrees = line.integer(degree_digits);
    a.minutes = line.integer(2);
    a.hundredths = line.integer(2);
    a.hemisphere = line.character();
    return a;
}

// The time reply's and the position reply's data, as both lines end.
constexpr void read_time_and_fix(FieldReader& line, Record& r) {
    r.has_time = true;
    r.time.hour = line.integer(2);
    r.time.minute = line.integer(2);
    r.time.second = line.integer(2);
    r.time.weekday = line.name(rivdl_20_day_names);
    r.time.month = line.integer(2);  // the instrument's dates are month-day-year
    r.time.day = line.integer(2);
    r.time.year = line.integer(4);
    r.has_fix = true;
    r.fix.latitude = read_angle(line, 2);
    r.fix.longitude = read_angle(line, 3);
}

constexpr void read_rivdl_20_memory_line(std::string_view text, Record& r) {
    FieldReader line(rivdl_20_memory_line_layout, text);
    r.bank = line.integer(2);
    r.number = line.integer(3);
    r.frequency_hz = line.number(10);
    r.mh = line.text(5);
    r.ms = line.text(2);
    r.ml = line.text(1);
    read_time_and_fix(line, r);
}

constexpr void read_rivdl_20_log_line(std::string_view text, Record& r) {
    FieldReader line(rivdl_20_log_line_layout, text);
    r.number = line.integer(5);
    r.frequency_hz = line.number(10);
    r.ls = line.text(2);
    read_time_and_fix(line, r);
}

}  // namespace records

// One line of the output file, built while a memory or log entry is read: its number, then one
// field per reply, separated by commas, ended by NUL.
//
// Interface summary:
//   RecordLine::start()         an empty line
//   RecordLine::add_number(n)   a part of the record number and its comma: bank "03" and memory
//                               "012" make "03,012,", a log entry "00417,"
//   RecordLine::add(query)      the field of the reply now in `response`: positions 2 up to the
//                               one before the CR, the weekday digit of a time reply replaced
//                               by its day name; a comma before every field but the first
//   RecordLine::text()          the line, NUL-terminated (74 characters for a memory, 65 for a
//                               log entry)
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tools/RIVDL_20/replies.hpp"

namespace rivdl_20 {

class RecordLine {
  public:
    void start();
    void add_number(std::string_view digits);
    void add(const Query& query);
    const char* text() const { return output_string_.data(); }
    std::string_view view() const { return {output_string_.data(), length_}; }

  private:
    void append(std::string_view text);

    std::array<char, 81> output_string_{};
    std::size_t length_ = 0;
    bool first_field_ = true;
};

}  // namespace rivdl_20

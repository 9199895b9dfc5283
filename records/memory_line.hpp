// TRACEL20's and MARDOCK's memory line: the memory's frequency in double quotes, a comma and
// its count, "0146.520000",00127 (19 characters).
//
// Interface summary:
//   memory_line                   the pattern: "dddd.dddddd",ddddd
//   memory_line_layout            the pattern laid out (its length: 19)
//   put_memory_line(out, hz, c)   the line of frequency hz and count c, NUL-terminated; a count
//                                 keeps its last five digits
//   read_memory_line(line, r)     the frequency and count of a line that fits the layout
#pragma once

#include <cstdint>
#include <string_view>

#include "records/layout.hpp"
#include "records/record.hpp"

namespace records {

inline constexpr std::string_view memory_line = "\"dddd.dddddd\",ddddd";
inline constexpr Layout memory_line_layout = layout_of(memory_line);

constexpr void put_memory_line(Text& out, std::uint64_t frequency_hz, std::uint32_t count) {
    FieldWriter line(memory_line_layout, out);
    line.number(frequency_hz, 10);
    line.number(count, 5);
}

constexpr void read_memory_line(std::string_view text, Record& r) {
    FieldReader line(memory_line_layout, text);
    r.frequency_hz = line.number(10);
    r.count = static_cast<std::uint32_t>(line.number(5));
}

}  // namespace records

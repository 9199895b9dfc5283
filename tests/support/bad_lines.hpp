// The cases of a reader's refusals: a line that is no record, and the reason it is refused
// with; and a good RIVDL_20 memory line to spoil one column of.
//
// Interface summary:
//   BadLine                  a case: its name, the line, the reason
//   sweeper_memory_line      a good RIVDL_20 memory line (3 February 2002, a Sunday)
//   with(line, at, text)     the line with `text` from index `at` on
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace support {

struct BadLine {
    const char* name;
    std::string line;
    const char* reason;
};

inline void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.name;
}

inline const std::string sweeper_memory_line =
    "00,000,0146.520000,00012,07,1,14:05:09,SUN,02-03-2002,51:30.26N,000:07.39W";

inline std::string with(std::string line, std::size_t at, std::string_view text) {
    return line.replace(at, text.size(), text);
}

}  // namespace support

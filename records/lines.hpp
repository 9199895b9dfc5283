// The record lines of the tools' output files, in the pattern language (pattern.hpp): the
// layout the tools write and halvern-export reads. RIVDL_20's lines are the Rivelon's replies
// put together, so they are derived from the replies' patterns here, not written twice.
//
// Interface summary:
//   memory_line           TRACEL20's and MARDOCK's memory: "ffff.ffffff",ccccc (19 characters)
//   tracel20_log_line     a logged frequency and the PC's time stamp (44)
//   rivelon_identification, rivelon_mf … rivelon_lc   the Rivelon's replies, CR included
//   RivelonReply          a query code, its reply's pattern, whether it carries a weekday digit
//   rivelon_memory_replies, rivelon_log_replies       in the order RIVDL_20 asks for them
//   rivelon_weekday_position                          where a time reply has its weekday digit
//   rivdl_20_memory_line, rivdl_20_log_line           RIVDL_20's lines (74 and 65 characters):
//                         the record number, then each reply's data (from position 2 up to the
//                         one before its CR), the weekday digit written as its day name
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "records/pattern.hpp"

namespace records {

inline constexpr std::string_view memory_line = "\"dddd.dddddd\",ddddd";
inline constexpr std::string_view tracel20_log_line = "dddd.dddddd MHz     W m dd dd:dd:dd dddd";

inline constexpr char rivelon_identification[] = "IDRVNdddddd\r";
inline constexpr char rivelon_mf[] = "MFdddd.dddddd\r";
inline constexpr char rivelon_mh[] = "MHddddd\r";
inline constexpr char rivelon_ms[] = "MSdd\r";
inline constexpr char rivelon_ml[] = "MLd\r";
inline constexpr char rivelon_mt[] = "MTdd:dd:dd,d,dd-dd-dddd\r";
inline constexpr char rivelon_mc[] = "MCdd:dd.ddn,ddd:dd.dde\r";
inline constexpr char rivelon_lf[] = "LFdddd.dddddd\r";
inline constexpr char rivelon_ls[] = "LSdd\r";
inline constexpr char rivelon_lt[] = "LTdd:dd:dd,d,dd-dd-dddd\r";
inline constexpr char rivelon_lc[] = "LCdd:dd.ddn,ddd:dd.dde\r";

struct RivelonReply {
    std::string_view code;
    std::string_view pattern;
    bool weekday = false;  // the digit at rivelon_weekday_position stands for a day name
};

inline constexpr std::array<RivelonReply, 6> rivelon_memory_replies{{
    {"MF", rivelon_mf},
    {"MH", rivelon_mh},
    {"MS", rivelon_ms},
    {"ML", rivelon_ml},
    {"MT", rivelon_mt, true},
    {"MC", rivelon_mc},
}};
inline constexpr std::array<RivelonReply, 4> rivelon_log_replies{{
    {"LF", rivelon_lf},
    {"LS", rivelon_ls},
    {"LT", rivelon_lt, true},
    {"LC", rivelon_lc},
}};
inline constexpr std::size_t rivelon_weekday_position = 11;

// A pattern put together at compile time.
struct LinePattern {
    std::array<char, 80> text{};
    std::size_t size = 0;
    constexpr void append(char c) { text[size++] = c; }
    constexpr std::string_view view() const { return {text.data(), size}; }
};

template <std::size_t N>
constexpr LinePattern rivdl_20_line(std::string_view number,
                                    const std::array<RivelonReply, N>& replies) {
    LinePattern line;
    for (const char c : number) line.append(c);
    for (std::size_t r = 0; r < N; ++r) {
        if (r > 0) line.append(',');
        const RivelonReply& reply = replies[r];
        for (std::size_t i = 2; i + 1 < reply.pattern.size(); ++i) {
            const bool day = reply.weekday && i == rivelon_weekday_position;
            line.append(day ? 'w' : reply.pattern[i]);
        }
    }
    return line;
}

// The bank and the memory within it; the log entry's number.
inline constexpr LinePattern rivdl_20_memory_line_pattern =
    rivdl_20_line("dd,ddd,", rivelon_memory_replies);
inline constexpr LinePattern rivdl_20_log_line_pattern =
    rivdl_20_line("ddddd,", rivelon_log_replies);
inline constexpr std::string_view rivdl_20_memory_line = rivdl_20_memory_line_pattern.view();
inline constexpr std::string_view rivdl_20_log_line = rivdl_20_log_line_pattern.view();

static_assert(text_length(memory_line) == 19 && text_length(tracel20_log_line) == 44);
static_assert(text_length(rivdl_20_memory_line) == 74 && text_length(rivdl_20_log_line) == 65);

}  // namespace records

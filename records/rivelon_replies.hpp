// The Rivelon's replies in the pattern language (pattern.hpp), CR included: what RIVDL_20
// checks its replies against and what its record lines are made of.
//
// Interface summary:
//   rivelon_identification, rivelon_mf … rivelon_lc   the replies' patterns
//   RivelonReply          a query code, its reply's pattern, whether it carries a weekday digit
//   rivelon_memory_replies, rivelon_log_replies       in the order RIVDL_20 asks for them
//   rivelon_weekday_position                          where a time reply has its weekday digit
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace records {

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

}  // namespace records

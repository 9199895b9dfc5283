// The Rivelon's replies, position by position, and the day names of its weekday digit.
//
// Interface summary:
//   layout("...")        a reply layout from a pattern: 'd' one decimal digit, 'n' "N" or "S",
//                        'e' "E" or "W", every other character itself (CR included)
//   identification       the reply to "ID?"
//   Query                a query code, the layout of its reply, and whether the reply carries
//                        a weekday digit; the reply's data, from position 2 up to the one
//                        before its CR, is the record's field
//   memory_queries       MF MH MS ML MT MC, in the order they are asked for every memory
//   log_queries          LF LS LT LC, in the order they are asked for every log entry
//   weekday_position     where the time replies (MT, LT) carry their weekday digit
//   day_name(digit)      "MON" .. "SAT" for '1' .. '6', "SUN" for every other digit
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "serial/serial.hpp"

namespace rivdl_20 {

template <std::size_t N>
constexpr std::array<halvern::Position, N - 1> layout(const char (&pattern)[N]) {
    std::array<halvern::Position, N - 1> positions{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        switch (pattern[i]) {
            case 'd':
                positions[i] = halvern::digit();
                break;
            case 'n':
                positions[i] = halvern::either('N', 'S');
                break;
            case 'e':
                positions[i] = halvern::either('E', 'W');
                break;
            default:
                positions[i] = halvern::is(static_cast<std::uint8_t>(pattern[i]));
                break;
        }
    }
    return positions;
}

inline constexpr auto identification = layout("IDRVNdddddd\r");

inline constexpr auto mf_reply = layout("MFdddd.dddddd\r");
inline constexpr auto mh_reply = layout("MHddddd\r");
inline constexpr auto ms_reply = layout("MSdd\r");
inline constexpr auto ml_reply = layout("MLd\r");
inline constexpr auto mt_reply = layout("MTdd:dd:dd,d,dd-dd-dddd\r");
inline constexpr auto mc_reply = layout("MCdd:dd.ddn,ddd:dd.dde\r");

inline constexpr auto lf_reply = layout("LFdddd.dddddd\r");
inline constexpr auto ls_reply = layout("LSdd\r");
inline constexpr auto lt_reply = layout("LTdd:dd:dd,d,dd-dd-dddd\r");
inline constexpr auto lc_reply = layout("LCdd:dd.ddn,ddd:dd.dde\r");

// Reply lengths with the CR.
static_assert(identification.size() == 12 && mf_reply.size() == 14 && mh_reply.size() == 8 &&
              ms_reply.size() == 5 && ml_reply.size() == 4 && mt_reply.size() == 24 &&
              mc_reply.size() == 23);
static_assert(lf_reply.size() == 14 && ls_reply.size() == 5 && lt_reply.size() == 24 &&
              lc_reply.size() == 23);

struct Query {
    std::string_view code;
    std::span<const halvern::Position> reply;
    bool weekday = false;  // the digit at weekday_position stands for a day name
};

// The first query of a record asks for its frequency; an empty one ends the bank or the log.
inline constexpr std::array<Query, 6> memory_queries{{
    {"MF", mf_reply},
    {"MH", mh_reply},
    {"MS", ms_reply},
    {"ML", ml_reply},
    {"MT", mt_reply, true},
    {"MC", mc_reply},
}};

inline constexpr std::array<Query, 4> log_queries{{
    {"LF", lf_reply},
    {"LS", ls_reply},
    {"LT", lt_reply, true},
    {"LC", lc_reply},
}};

inline constexpr std::size_t weekday_position = 11;

inline constexpr std::array<std::string_view, 10> day_names{"SUN", "MON", "TUE", "WED", "THU",
                                                            "FRI", "SAT", "SUN", "SUN", "SUN"};

// The digit has passed the layout's digit test.
constexpr std::string_view day_name(char digit) {
    return day_names[static_cast<std::size_t>(digit - '0') % day_names.size()];
}

}  // namespace rivdl_20

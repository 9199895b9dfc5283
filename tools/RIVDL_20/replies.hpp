// The Rivelon's replies, position by position.
//
// Interface summary:
//   layout(pattern)      a reply layout from one of the Rivelon's patterns (records/:
//                        'd' one decimal digit, 'n' "N" or "S", 'e' "E" or "W", every other
//                        character itself, CR included)
//   identification       the reply to "ID?"
//   Query                a query code, the layout of its reply, and whether the reply carries
//                        a weekday digit; the reply's data, from position 2 up to the one
//                        before its CR, is the record's field
//   memory_queries       MF MH MS ML MT MC, in the order they are asked for every memory
//   log_queries          LF LS LT LC, in the order they are asked for every log entry
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/rivelon_replies.hpp"
#include "serial/serial.hpp"

namespace rivdl_20 {

// A reply layout from the Rivelon's pattern (records/rivelon_replies.hpp).
template <std::size_t N>
constexpr std::array<halvern::Position, N - 1> layout(const char (&pattern)[N]) {
    std::array<halvern::Position, N - 1> positions{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        switch (records::field_of(pattern[i])) {
            case records::Field::digit:
                positions[i] = halvern::digit();
                break;
            case records::Field::north_south:
                positions[i] = halvern::either('N', 'S');
                break;
            case records::Field::east_west:
                positions[i] = halvern::either('E', 'W');
                break;
            default:  // the replies hold no names
                positions[i] = halvern::is(static_cast<std::uint8_t>(pattern[i]));
                break;
        }
    }
    return positions;
}

inline constexpr auto identification = layout(records::rivelon_identification);

inline constexpr auto mf_reply = layout(records::rivelon_mf);
inline constexpr auto mh_reply = layout(records::rivelon_mh);
inline constexpr auto ms_reply = layout(records::rivelon_ms);
inline constexpr auto ml_reply = layout(records::rivelon_ml);
inline constexpr auto mt_reply = layout(records::rivelon_mt);
inline constexpr auto mc_reply = layout(records::rivelon_mc);

inline constexpr auto lf_reply = layout(records::rivelon_lf);
inline constexpr auto ls_reply = layout(records::rivelon_ls);
inline constexpr auto lt_reply = layout(records::rivelon_lt);
inline constexpr auto lc_reply = layout(records::rivelon_lc);

struct Query {
    std::string_view code;
    std::span<const halvern::Position> reply;
    bool weekday = false;  // the reply carries a weekday digit, written as a day name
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

// The queries are the record's fields, in the order the record line has them.
template <std::size_t N>
constexpr bool same_order(const std::array<Query, N>& queries,
                          const std::array<records::RivelonReply, N>& replies) {
    for (std::size_t i = 0; i < N; ++i) {
        if (queries[i].code != replies[i].code || queries[i].weekday != replies[i].weekday ||
            queries[i].reply.size() != replies[i].pattern.size()) {
            return false;
        }
    }
    return true;
}
static_assert(same_order(memory_queries, records::rivelon_memory_replies) &&
              same_order(log_queries, records::rivelon_log_replies));

}  // namespace rivdl_20

// The Rivelon's replies, position by position: the layouts RIVDL_20 checks them against, made
// from the replies' patterns and table in records/rivelon_replies.hpp.
//
// Interface summary:
//   ReplyLayout, layout(pattern)   a reply layout from one of the Rivelon's patterns: 'd' one
//                        decimal digit, 'n' "N" or "S", 'e' "E" or "W", every other character
//                        itself, CR included; view() is its positions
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

#include "records/pattern.hpp"
#include "records/rivelon_replies.hpp"
#include "serial/reply_layout.hpp"

namespace rivdl_20 {

// The longest reply, MT's and LT's with their CR. A longer pattern is no constant expression.
constexpr std::size_t longest_reply = 24;

struct ReplyLayout {
    std::array<halvern::Position, longest_reply> positions{};
    std::size_t size = 0;

    constexpr std::span<const halvern::Position> view() const { return {positions.data(), size}; }
};

constexpr ReplyLayout layout(std::string_view pattern) {
    ReplyLayout l;
    for (const char p : pattern) {
        halvern::Position& at = l.positions[l.size++];
        switch (records::field_of(p)) {
            case records::Field::digit:
                at = halvern::digit();
                break;
            case records::Field::north_south:
                at = halvern::either('N', 'S');
                break;
            case records::Field::east_west:
                at = halvern::either('E', 'W');
                break;
            default:  // the replies hold no names
                at = halvern::is(static_cast<std::uint8_t>(p));
                break;
        }
    }
    return l;
}

inline constexpr ReplyLayout identification = layout(records::rivelon_identification);

struct Query {
    std::string_view code;
    std::span<const halvern::Position> reply;
    bool weekday = false;  // the reply carries a weekday digit, written as a day name
};

template <std::size_t N>
constexpr std::array<ReplyLayout, N> layouts_of(
    const std::array<records::RivelonReply, N>& replies) {
    std::array<ReplyLayout, N> layouts{};
    for (std::size_t i = 0; i < N; ++i) layouts[i] = layout(replies[i].pattern);
    return layouts;
}

// The queries are the record's fields, in the order the record line has them.
template <std::size_t N>
constexpr std::array<Query, N> queries_of(const std::array<records::RivelonReply, N>& replies,
                                          const std::array<ReplyLayout, N>& layouts) {
    std::array<Query, N> queries{};
    for (std::size_t i = 0; i < N; ++i) {
        queries[i] = {replies[i].code, layouts[i].view(), replies[i].weekday};
    }
    return queries;
}

// The first query of a record asks for its frequency; an empty one ends the bank or the log.
inline constexpr auto memory_layouts = layouts_of(records::rivelon_memory_replies);
inline constexpr auto memory_queries = queries_of(records::rivelon_memory_replies, memory_layouts);
inline constexpr auto log_layouts = layouts_of(records::rivelon_log_replies);
inline constexpr auto log_queries = queries_of(records::rivelon_log_replies, log_layouts);

}  // namespace rivdl_20

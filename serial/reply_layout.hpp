// The language in which a reply's expected layout is written: what each position of `response`
// must hold, checked position by position, the first mismatch failing.
//
// Interface summary:
//   Position, is(value), is_address(), packed_byte(), digit(), either(a, b)
//                         one position: exactly this byte, the setting `address`, a
//                         packed-decimal byte, a digit character, one of two characters
//   position_matches(index, expected)   response[index] against one position
//   reply_matches(layout) every position of `response` from 0 on
//   is_refusal()          whether `response` is the instrument's NG frame
#pragma once

#include <cstdint>
#include <span>

namespace halvern {

struct Position {
    enum class Kind : std::uint8_t { byte, address, packed, digit, either };
    Kind kind;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
};
constexpr Position is(std::uint8_t value) {
    return {Position::Kind::byte, value};
}
constexpr Position is_address() {
    return {Position::Kind::address};
}
constexpr Position packed_byte() {
    return {Position::Kind::packed};
}
constexpr Position digit() {
    return {Position::Kind::digit};
}
constexpr Position either(char a, char b) {
    return {Position::Kind::either, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}

bool position_matches(int index, Position expected);
bool reply_matches(std::span<const Position> layout);
// The whole NG frame, FE FE E0 address FA FD. A reply with a noisy command byte that happens to
// read FA is not one; it only fails its attempt.
bool is_refusal();

}  // namespace halvern

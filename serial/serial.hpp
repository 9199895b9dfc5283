// The serial link every tool shares: the UART driver, the one-attempt exchange, the exchange
// buffers, the retry rule and the reply checks.
//
// Interface summary:
//   Variant               a tool's serial variant, as data (frame kind, divisor, poll limit,
//                         ESC cancel, echo check, attempts per request)
//   variant               the program's variant, set by use_profile() (console.hpp)
//   command, response     the two 32-byte exchange buffers
//   reply_length          how long a good reply to `command` is (0: not known); the UART is
//                         told, so that it can take the reply in at once
//   initialize_port()     programs the UART at `base` (register writes in the driver's fixed order)
//   transmit_command()    one attempt: 0 complete, 1 time-out or bad echo, 2 ESC (where the
//                         variant has the ESC cancel)
//   set_command(frame)    a binary frame into `command`, followed by the end marker 0xFF
//   set_command(line)     an ASCII command into `command`, followed by CR
//   exchange(check, length)
//                         the retry rule: attempts until check() accepts, refuses, or the
//                         variant's attempt limit is reached; `length`: how long the good
//                         reply is, reply_length while it lasts
//   reply_matches(layout) every position of `response` against a layout, first mismatch fails
//   is_refusal()          whether `response` is the instrument's NG frame
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace halvern {

enum class Frame : std::uint8_t { binary, ascii };

struct Variant {
    Frame frame;
    std::uint16_t fixed_divisor;  // 0: the rate table's divisor for `rate`
    std::uint32_t poll_limit;     // line-status reads per byte
    bool esc_cancel;              // the keyboard is checked while waiting; ESC gives result 2
    bool echo_check;              // every byte sent must come back unchanged
    std::int16_t attempts;        // attempts per request
};

extern const Variant* variant;

constexpr std::uint8_t preamble = 0xFE;
constexpr std::uint8_t end_byte = 0xFD;
constexpr std::uint8_t ok_code = 0xFB;
constexpr std::uint8_t ng_code = 0xFA;
constexpr std::uint8_t controller = 0xE0;
constexpr std::uint8_t end_marker = 0xFF;
constexpr std::uint8_t carriage_return = 0x0D;

extern std::array<std::uint8_t, 32> command;
extern std::array<std::uint8_t, 32> response;
extern std::size_t reply_length;

std::int16_t initialize_port();
std::int16_t transmit_command();

void set_command(std::span<const std::uint8_t> frame);
void set_command(std::string_view line);

// One position of an expected reply.
struct Position {
    enum class Kind : std::uint8_t { byte, address, packed, digit, either };
    Kind kind;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
};
// Exactly this byte.
constexpr Position is(std::uint8_t value) {
    return {Position::Kind::byte, value};
}
// The setting `address`.
constexpr Position is_address() {
    return {Position::Kind::address};
}
// A packed-decimal byte: both halves 0..9.
constexpr Position packed_byte() {
    return {Position::Kind::packed};
}
// A decimal digit character, '0'..'9'.
constexpr Position digit() {
    return {Position::Kind::digit};
}
// One of two characters.
constexpr Position either(char a, char b) {
    return {Position::Kind::either, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
}

// Whether response[index] is what `expected` says.
bool position_matches(int index, Position expected);
// Every position of the layout from 0 on, stopping at the first mismatch.
bool reply_matches(std::span<const Position> layout);
// A refusal: the whole NG frame, FE FE E0 address FA FD. A reply with a noisy command byte that
// happens to read FA is not one; it only fails its attempt.
bool is_refusal();

// Packed decimal: the two digits of a byte as characters.
constexpr char high_digit(std::uint8_t byte) {
    return static_cast<char>('0' + (byte >> 4));
}
constexpr char low_digit(std::uint8_t byte) {
    return static_cast<char>('0' + (byte & 0x0F));
}
constexpr bool is_packed(std::uint8_t byte) {
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// The retry rule.
enum class Verdict : std::int8_t { good, bad, refused };
enum class Outcome : std::int8_t { good, refused, failed, cancelled };

namespace detail {
template <class Check>
Outcome attempts(Check& check) {
    for (std::int16_t attempt = 0; attempt < variant->attempts; ++attempt) {
        const std::int16_t result = transmit_command();
        if (result == 2) return Outcome::cancelled;
        if (result != 0) continue;
        const Verdict verdict = check();
        if (verdict == Verdict::good) return Outcome::good;
        if (verdict == Verdict::refused) return Outcome::refused;
    }
    return Outcome::failed;
}
}  // namespace detail

// Sends `command` until check() says good or refused, at most variant->attempts times. A
// time-out or a bad verdict fails the attempt; ESC (result 2) ends at once. `length`: how long
// the good reply is (reply_length, for these attempts only).
template <class Check>
Outcome exchange(Check check, std::size_t length = 0) {
    reply_length = length;
    const Outcome outcome = detail::attempts(check);
    reply_length = 0;
    return outcome;
}

}  // namespace halvern

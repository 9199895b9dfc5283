// The identification exchange the binary tools open with: request 7F 09, and a reply carrying
// the instrument's three-character identity text and some packed-decimal bytes (how many is the
// tool's own).
//
// Interface summary:
//   identification_reply<D>(text)  the good reply: FE FE E0 `address` 7F 09, the identity text,
//                                  D packed-decimal bytes, FD
//   set_identification()           FE FE `address` E0 7F 09 FD into `command`
//   identify(reply)                the request under the retry rule, each reply checked against
//                                  `reply`: good, failed, or cancelled with ESC
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "serial/binary_frame.hpp"
#include "serial/command_codes.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"

namespace halvern {

template <std::size_t Digits>
constexpr std::array<Position, 10 + Digits> identification_reply(const char (&text)[4]) {
    std::array<Position, 10 + Digits> reply{};
    std::size_t at = 0;
    for (const Position& p : reply_header) reply[at++] = p;
    reply[at++] = is(extended_command);
    reply[at++] = is(identification_sub);
    for (std::size_t i = 0; i < 3; ++i) reply[at++] = is(static_cast<std::uint8_t>(text[i]));
    for (std::size_t i = 0; i < Digits; ++i) reply[at++] = packed_byte();
    reply[at] = is(end_byte);
    return reply;
}

void set_identification();
Outcome identify(std::span<const Position> reply);

}  // namespace halvern

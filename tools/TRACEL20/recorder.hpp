// The Tracelle as TRACEL20 talks to it: its request codes, the reply checks every request
// shares, and the identification exchange that both the download and the logging start with.
//
// Interface summary:
//   reply_header        FE FE E0 `address`: the first four positions of every reply
//   reply_layout(rest)  a whole reply: the header, then `rest`
//   identified()        sends FE FE `address` E0 7F 09 FD under the retry rule and accepts
//                       7F 09 "TRL", two packed-decimal bytes, FD; true when the recorder
//                       answered so; when it did not, COMMUNICATION ERROR has been shown
//                       (after ESC nothing is shown)
#pragma once

#include <array>
#include <cstdint>

#include "serial/serial.hpp"

namespace tracel20 {

constexpr std::uint8_t extended_command = 0x7F;
constexpr std::uint8_t memory_frequency_sub = 0x22;
constexpr std::uint8_t memory_count_sub = 0x23;
constexpr std::uint8_t read_frequency_command = 0x03;

constexpr std::array<halvern::Position, 4> reply_header{
    halvern::is(halvern::preamble), halvern::is(halvern::preamble),
    halvern::is(halvern::controller), halvern::is_address()};

template <std::size_t N>
constexpr std::array<halvern::Position, 4 + N> reply_layout(
    const std::array<halvern::Position, N>& rest) {
    std::array<halvern::Position, 4 + N> layout{};
    for (std::size_t i = 0; i < 4; ++i) layout[i] = reply_header[i];
    for (std::size_t i = 0; i < N; ++i) layout[4 + i] = rest[i];
    return layout;
}

bool identified();

}  // namespace tracel20

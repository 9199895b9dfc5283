// The bytes that frame a request or a reply: the binary frame's preamble, end byte, OK and NG
// codes and the controller's address; the end marker that follows a frame in `command` and is
// never sent; the carriage return that ends an ASCII line.
#pragma once

#include <cstdint>

namespace halvern {

constexpr std::uint8_t preamble = 0xFE;
constexpr std::uint8_t end_byte = 0xFD;
constexpr std::uint8_t ok_code = 0xFB;
constexpr std::uint8_t ng_code = 0xFA;
constexpr std::uint8_t controller = 0xE0;
constexpr std::uint8_t end_marker = 0xFF;
constexpr std::uint8_t carriage_return = 0x0D;

}  // namespace halvern

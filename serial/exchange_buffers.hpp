// The two exchange buffers, and what the program knows of the reply to `command`.
//
// Interface summary:
//   command, response     the two 32-byte exchange buffers
//   reply_length          how long a good reply to `command` is (0: not known); the UART is
//                         told, so that it can take the reply in at once
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halvern {

extern std::array<std::uint8_t, 32> command;
extern std::array<std::uint8_t, 32> response;
extern std::size_t reply_length;

}  // namespace halvern

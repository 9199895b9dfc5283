// A request into the `command` buffer, with the end its frame kind needs.
//
// Interface summary:
//   set_command(frame)    a binary frame into `command`, followed by the end marker 0xFF
//   set_command(line)     an ASCII command into `command`, followed by CR
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace halvern {

void set_command(std::span<const std::uint8_t> frame);
void set_command(std::string_view line);

}  // namespace halvern

// The settings the command line gives beside an action (--port, --output, --rate, --address):
// the same settings and choices as the dialogs'.
//
// Interface summary:
//   setting_name(s)        "port", "output", "rate", "address"
//   setting_argument(s)    "PORT", "FILE", "BPS", "HEX"
//   take_setting(s, text)  sets s from text, for the profile in use; false when the text is
//                          none of its choices (nothing set then)
//   add_allowed_values(line, s)   its choices, for a usage error: "9600, 4800, 2400, 1200 or 300"
//   add_setting_help(line, s)     its line in --help, with its default
#pragma once

#include <string_view>

#include "shell/message_line.hpp"
#include "shell/profile.hpp"

namespace halvern {

std::string_view setting_name(Setting s);
std::string_view setting_argument(Setting s);
bool take_setting(Setting s, std::string_view text);
void add_allowed_values(MessageLine& line, Setting s);
void add_setting_help(MessageLine& line, Setting s);

}  // namespace halvern

// The command line's actions run without a screen (command_line.hpp has what a run tells and
// its exit statuses).
//
// Interface summary:
//   run_actions(chosen)   for the profile in use, its settings as the command line set them:
//                         the UART programmed, then each action whose chosen[i] is true, in
//                         the profile's order, until one fails; returns the exit status
#pragma once

#include <span>

namespace halvern {

int run_actions(std::span<const bool> chosen);

}  // namespace halvern

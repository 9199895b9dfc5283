// The command line: options that only answer and exit, before the terminal is touched.
//
// Interface summary:
//   answer_command_line(p, argc, argv)   -1 when there is no argument: the program starts as
//       ever. Otherwise the answer is given and the exit status returned: --help (-h) prints
//       the usage, the environment variables and where the manual is, --version the program
//       and package version, both on stdout with 0; anything else a short message on stderr
//       with 2.
#pragma once

#include "shell/profile.hpp"

namespace halvern {

int answer_command_line(const Profile& p, int argc, char** argv);

}  // namespace halvern

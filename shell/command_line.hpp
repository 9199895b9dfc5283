// The command line: options that only answer (--help, --version), and the actions a tool runs
// without a screen (GNU long options, from its profile's actions and options).
//
// Interface summary:
//   answer_command_line(p, argc, argv)   -1 when there is no argument: the program starts as
//       ever, on its screen. Otherwise the answer is given and the exit status returned:
//       --help (-h) prints the usage with every action and option, the environment variables
//       and where the manual is, --version the program and package version, both on stdout
//       with 0. An action runs its menu action's work without a screen (nothing reads the
//       keyboard or touches the terminal): a start line on stderr (or, where stderr is a
//       terminal, the progress redrawn in place), then an end line, and the status:
//         0 done (a --log stopped by SIGINT or SIGTERM too), 2 usage: a wrong command line
//         (the option and the values allowed on stderr), 3 the instrument was not reached
//         (COMMUNICATION ERROR's case; its reason on stderr), 4 the output file could not be
//         opened or written (FILE ERROR's; the file and why), 128 + the signal when a signal
//         ended the work.
//   print_record(line)   a record line on stdout at once (the logging's), unless the records
//       themselves go to stdout
#pragma once

#include "shell/profile.hpp"

namespace halvern {

constexpr int exit_usage = 2;
constexpr int exit_unreachable = 3;
constexpr int exit_unwritable = 4;

int answer_command_line(const Profile& p, int argc, char** argv);
void print_record(const char* line);

}  // namespace halvern

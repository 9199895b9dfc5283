// The real terminal: runs a program with the screen model shown through ncurses.
//
// run_in_terminal() checks that stdin and stdout are a terminal (otherwise one line on stderr
// and exit status 1), starts ncurses, installs the handlers for SIGINT, SIGTERM, SIGHUP and
// SIGTSTP, becomes the front end, runs the program, restores the terminal, writes the messages
// kept for the exit (platform/exit_reports.hpp) to stderr, and returns the program's status. A stop
// (Ctrl-Z, SIGTSTP) gives the terminal back as it was and, at `fg`, draws the screen anew.
#pragma once

#include <cstdint>

namespace pc {

int run_in_terminal(std::int16_t (*program)());

}  // namespace pc

// What a program run leaves to its very end, and the orderly end on a signal.
//
// Interface summary:
//   report_at_exit(text)     a line for stderr, written once the screen has been restored
//   take_exit_reports()      the lines kept so far (the terminal writes them at exit)
//   at_shutdown(fn)          a step of the orderly end (close output files, restore the screen);
//                            steps run in reverse order of registration
//   install_signal_handlers  SIGINT, SIGTERM and SIGHUP only mark the signal as pending
//   safe_point()             called by every wait (key, line, delay): when a signal is
//                            pending, runs the shutdown steps, writes the reports and ends the
//                            process with 128 + the signal number. Records are written whole
//                            between safe points, so no file ends in a partial line.
//   signal_pending()         the pending signal number, 0 when none
//   mark_signal_pending(s)   as if signal s had arrived (the terminal hung up without one)
#pragma once

#include <string>
#include <vector>

namespace pc {

void report_at_exit(std::string text);
std::vector<std::string> take_exit_reports();

void at_shutdown(void (*step)());
void run_shutdown();

void install_signal_handlers();
int signal_pending();
void mark_signal_pending(int signal_number);
void safe_point();

}  // namespace pc

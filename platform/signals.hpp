// The signals a program run heeds, and the safe point where it heeds them.
//
// Interface summary:
//   install_signal_handlers  SIGINT, SIGTERM, SIGHUP and SIGTSTP only mark the signal as pending;
//                            one ignored at the start (under nohup) stays ignored
//   safe_point()             called by every wait (key, line, delay): when a signal is
//                            pending, runs the shutdown steps (shutdown_steps.hpp), writes the
//                            exit reports (exit_reports.hpp) and ends the process with 128 + the
//                            signal number. Records are written whole between safe points, so no
//                            file ends in a partial line. A pending stop stops the program as a
//                            shell's job (job_stop.hpp) and, once continued, takes up again: the
//                            work goes on. A program ended while stopped (the signal, then
//                            SIGCONT) ends at once, without taking up again.
//   interrupt_ends_work()    from now on SIGINT and SIGTERM end the process at the safe point
//                            with status 0, after the same orderly end: work that runs until
//                            it is stopped (logging without a screen) ends normally so
//   on_hangup(step)          from now on SIGHUP runs step at the next safe point and the work
//                            goes on (a service's output file opened again after a rotation)
//   signal_pending()         the pending signal number, 0 when none (a shutdown step tells why
//                            the run ends)
//   mark_signal_pending(s)   as if signal s had arrived (the terminal hung up without one;
//                            SIGTSTP: Ctrl-Z, which the raw terminal delivers as a key)
#pragma once

namespace pc {

void install_signal_handlers();
void safe_point();
void interrupt_ends_work();
void on_hangup(void (*step)());
int signal_pending();
void mark_signal_pending(int signal_number);

}  // namespace pc

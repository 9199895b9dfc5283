// What a program run leaves to its very end, and the orderly end on a signal.
//
// Interface summary:
//   report_at_exit(text)     a line for stderr, written once the screen has been restored
//                            (told once, however often it is given)
//   report_at_exit(source, reason)   what is wrong with `source` (a port) as it stands: a
//                            later call replaces it, so the exit tells "source: reason" as it
//                            is then; clear_exit_report(source) withdraws it (the port works)
//   exit_report(source)      the line kept for `source` now ("source: reason"), empty when none
//   take_exit_reports()      the lines kept so far, in the order their sources first came
//   write_exit_reports()     takes them and writes them to stderr, plain ASCII unless the
//                            locale's character set is UTF-8
//   at_shutdown(fn)          a step of the orderly end (close output files, restore the screen);
//                            steps run in reverse order of registration
//   at_stop(give, take)      a pair of steps of a stop (Ctrl-Z): give before it (the ports let
//                            go, the terminal handed back as it was), take once continued (the
//                            terminal taken again, the screen shown as it is; nullptr: nothing
//                            to take, a port is taken again at its next use); the give steps
//                            run in reverse order of registration, the take steps in order
//   install_signal_handlers  SIGINT, SIGTERM, SIGHUP and SIGTSTP only mark the signal as pending;
//                            one ignored at the start (under nohup) stays ignored
//   safe_point()             called by every wait (key, line, delay): when a signal is
//                            pending, runs the shutdown steps, writes the reports and ends the
//                            process with 128 + the signal number. Records are written whole
//                            between safe points, so no file ends in a partial line. A pending
//                            stop runs the give steps, stops the whole process group as a
//                            shell's job (SIGTSTP's own action: a script that runs the program
//                            stops with it, so its shell shows the prompt; the kernel discards
//                            it in an orphaned process group) and, once continued, runs the
//                            take steps: the work goes on. A program ended while stopped (the
//                            signal, then SIGCONT) ends at once, without the take steps.
//   run_when_due(step, at)   a step to run once the monotonic clock reaches `at` (ns), by
//                            whatever wait is under way then; given again, its time moves
//   run_due_steps()          runs the steps whose time has come; returns the milliseconds to
//                            the next one, -1 when none is left (waits block no longer)
//   when_keys_idle(step)     a step run once the program has waited keys_idle_after for a key
//                            (the COM ports let go), by the key wait itself; at most once a wait
//   KeyWait                  lives while the program waits for a key (getch): the step is due
//                            keys_idle_after from its start until the key comes. Waits that
//                            only look for a key (kbhit) and delays are no key waits.
//   interrupt_ends_work()    from now on SIGINT and SIGTERM end the process at the safe point
//                            with status 0, after the same orderly end: work that runs until
//                            it is stopped (logging without a screen) ends normally so
//   on_hangup(step)          from now on SIGHUP runs step at the next safe point and the work
//                            goes on (a service's output file opened again after a rotation)
//   signal_pending()         the pending signal number, 0 when none
//   mark_signal_pending(s)   as if signal s had arrived (the terminal hung up without one;
//                            SIGTSTP: Ctrl-Z, which the raw terminal delivers as a key)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

void report_at_exit(std::string text);
void report_at_exit(std::string source, std::string reason);
void clear_exit_report(const std::string& source);
std::string exit_report(const std::string& source);
std::vector<std::string> take_exit_reports();
void write_exit_reports();

void at_shutdown(void (*step)());
void run_shutdown();

void at_stop(void (*give)(), void (*take)());

void run_when_due(void (*step)(), std::int64_t at);
int run_due_steps();

constexpr std::int64_t keys_idle_after = 2'000'000'000;  // ns
void when_keys_idle(void (*step)());
class KeyWait {
  public:
    KeyWait();
    ~KeyWait();
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;
};

void install_signal_handlers();
void interrupt_ends_work();
void on_hangup(void (*step)());
int signal_pending();
void mark_signal_pending(int signal_number);
void safe_point();

}  // namespace pc

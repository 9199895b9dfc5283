#include "platform/signals.hpp"

#include <csignal>
#include <cstdlib>

#include "platform/exit_reports.hpp"
#include "platform/job_stop.hpp"
#include "platform/shutdown_steps.hpp"

namespace pc {
namespace {

volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t stop_pending = 0;
volatile std::sig_atomic_t hangup_pending = 0;
volatile std::sig_atomic_t hangup_is_step = 0;
void (*hangup_step)() = nullptr;
bool interrupt_is_end = false;

extern "C" void mark_pending(int signal_number) {
    if (signal_number == SIGTSTP) {
        stop_pending = 1;
    } else if (signal_number == SIGHUP && hangup_is_step != 0) {
        hangup_pending = 1;
    } else {
        pending = signal_number;
    }
}

}  // namespace

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = mark_pending;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait returns with EINTR and reaches a safe point.
    action.sa_flags = 0;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP}) {
        // What the program was started to ignore stays ignored (nohup's SIGHUP, a background
        // job's SIGINT).
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

void interrupt_ends_work() {
    interrupt_is_end = true;
}

void on_hangup(void (*step)()) {
    hangup_step = step;
    hangup_is_step = 1;
}

int signal_pending() {
    return pending;
}

void mark_signal_pending(int signal_number) {
    mark_pending(signal_number);
}

void safe_point() {
    if (stop_pending != 0 && pending == 0) {
        stop_pending = 0;
        stop_job();
        // Ended while stopped (the shell's kill %1, a hang-up: the signal, then SIGCONT): the
        // terminal stays the shell's, and the program ends at once.
        if (pending == 0) resume_job();
    }
    const int s = pending;
    if (s != 0) {
        run_shutdown();
        write_exit_reports();
        std::_Exit(interrupt_is_end && (s == SIGINT || s == SIGTERM) ? 0 : 128 + s);
    }
    if (hangup_pending != 0) {
        hangup_pending = 0;
        hangup_step();
    }
}

}  // namespace pc

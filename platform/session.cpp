#include "platform/session.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace pc {
namespace {

std::vector<std::string>& reports() {
    static std::vector<std::string> kept;
    return kept;
}

constexpr int max_steps = 8;
void (*steps[max_steps])() = {};
int step_count = 0;

volatile std::sig_atomic_t pending = 0;

extern "C" void mark_pending(int signal_number) {
    pending = signal_number;
}

}  // namespace

void report_at_exit(std::string text) {
    for (const auto& kept : reports()) {
        if (kept == text) return;  // a reason is told once
    }
    reports().push_back(std::move(text));
}

std::vector<std::string> take_exit_reports() {
    return std::exchange(reports(), {});
}

void at_shutdown(void (*step)()) {
    for (int i = 0; i < step_count; ++i) {
        if (steps[i] == step) return;
    }
    if (step_count < max_steps) steps[step_count++] = step;
}

void run_shutdown() {
    while (step_count > 0) steps[--step_count]();
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = mark_pending;
    sigemptyset(&action.sa_mask);
    action.sa_flags =
        0;  // no SA_RESTART: a blocking wait returns with EINTR and reaches a safe point
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int signal_pending() {
    return pending;
}

void mark_signal_pending(int signal_number) {
    pending = signal_number;
}

void safe_point() {
    const int s = pending;
    if (s == 0) return;
    run_shutdown();
    for (const auto& text : take_exit_reports()) {
        const std::string line = text + "\n";
        [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
    }
    std::_Exit(128 + s);
}

}  // namespace pc

#include "platform/session.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "platform/message_text.hpp"
#include "platform/monotonic_clock.hpp"

namespace pc {
namespace {

struct Report {
    std::string source;
    std::string line;
};

std::vector<Report>& reports() {
    static std::vector<Report> kept;
    return kept;
}

// A known source has its line replaced in place, so it keeps its position in the order of first
// arrival.
void keep(std::string source, std::string line) {
    for (auto& kept : reports()) {
        if (kept.source == source) {
            kept.line = std::move(line);
            return;
        }
    }
    reports().push_back({std::move(source), std::move(line)});
}

constexpr int max_steps = 8;
void (*steps[max_steps])() = {};
int step_count = 0;

// A null step marks a free slot.
struct DueStep {
    void (*step)() = nullptr;
    std::int64_t at = 0;
};
constexpr int max_due_steps = 4;
std::array<DueStep, max_due_steps> due_steps{};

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

struct StopSteps {
    void (*give)() = nullptr;
    void (*take)() = nullptr;
};
constexpr int max_stop_steps = 4;
std::array<StopSteps, max_stop_steps> stop_steps{};
int stop_step_count = 0;

// SIGTSTP's own action for the whole process group, as a shell stops a job: a script that runs
// the program (and a simulator it started) stops too, so the shell that ran the script sees its
// job stopped and, at `fg`, continues them all. The ports and the terminal are given back first.
void stop_here() {
    stop_pending = 0;
    for (int i = stop_step_count; i-- > 0;) {
        if (stop_steps[i].give != nullptr) stop_steps[i].give();
    }
    struct sigaction ours {};
    struct sigaction own {};
    own.sa_handler = SIG_DFL;
    sigemptyset(&own.sa_mask);
    sigaction(SIGTSTP, &own, &ours);
    ::kill(0, SIGTSTP);  // returns once continued (at once in an orphaned process group)
    sigaction(SIGTSTP, &ours, nullptr);
    // Ended while stopped (the shell's kill %1, a hang-up: the signal, then SIGCONT): the
    // terminal stays the shell's, and the program ends at once.
    if (pending != 0) return;
    for (int i = 0; i < stop_step_count; ++i) {
        if (stop_steps[i].take != nullptr) stop_steps[i].take();
    }
}

}  // namespace

void report_at_exit(std::string text) {
    // The text is its own source, so repeating it replaces the same entry instead of adding one.
    keep(text, text);
}

void report_at_exit(std::string source, std::string reason) {
    std::string line = source + ": " + reason;
    keep(std::move(source), std::move(line));
}

void clear_exit_report(const std::string& source) {
    std::erase_if(reports(), [&](const Report& r) { return r.source == source; });
}

std::string exit_report(const std::string& source) {
    for (const auto& kept : reports()) {
        if (kept.source == source) return kept.line;
    }
    return {};
}

std::vector<std::string> take_exit_reports() {
    std::vector<std::string> lines;
    // The exchange leaves the list empty, so a second call returns nothing.
    for (auto& r : std::exchange(reports(), {})) lines.push_back(std::move(r.line));
    return lines;
}

void write_exit_reports() {
    const bool utf8 = locale_is_utf8();
    for (const auto& text : take_exit_reports()) {
        const std::string line = text_for_locale(text, utf8) + "\n";
        [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
    }
}

void at_shutdown(void (*step)()) {
    for (int i = 0; i < step_count; ++i) {
        if (steps[i] == step) return;
    }
    if (step_count < max_steps) steps[step_count++] = step;
}

// The count drops before the step is called, so a step that gets back here does not run itself
// again.
void run_shutdown() {
    while (step_count > 0) steps[--step_count]();
}

void at_stop(void (*give)(), void (*take)()) {
    for (int i = 0; i < stop_step_count; ++i) {
        if (stop_steps[i].give == give && stop_steps[i].take == take) return;
    }
    if (stop_step_count < max_stop_steps) stop_steps[stop_step_count++] = {give, take};
}

void run_when_due(void (*step)(), std::int64_t at) {
    DueStep* free_slot = nullptr;
    for (auto& due : due_steps) {
        if (due.step == step) {
            due.at = at;
            return;
        }
        if (due.step == nullptr && free_slot == nullptr) free_slot = &due;
    }
    if (free_slot != nullptr) *free_slot = {step, at};
}

int run_due_steps() {
    const std::int64_t now = monotonic_now();
    std::int64_t next = -1;
    for (auto& due : due_steps) {
        if (due.step == nullptr) continue;
        if (due.at <= now) {
            // The slot is emptied before the call; clearing it afterwards would wipe a new request
            // made by the step.
            std::exchange(due, {}).step();  // the step may ask to run again
            continue;
        }
        if (next < 0 || due.at < next) next = due.at;
    }
    if (next < 0) return -1;
    // Rounds up, so a step 1.5 ms away gives 2; rounding down would end the wait before the step
    // is due.
    return static_cast<int>((next - now + nanoseconds_per_millisecond - 1) /
                            nanoseconds_per_millisecond);
}

namespace {
void (*keys_idle_step)() = nullptr;
}

void when_keys_idle(void (*step)()) {
    keys_idle_step = step;
}

KeyWait::KeyWait() {
    if (keys_idle_step != nullptr) run_when_due(keys_idle_step, monotonic_now() + keys_idle_after);
}

KeyWait::~KeyWait() {
    if (keys_idle_step == nullptr) return;
    for (auto& due : due_steps) {
        // Frees the slot, so the idle step cannot run in a later wait that is not for a key.
        if (due.step == keys_idle_step) due = {};
    }
}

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
    if (stop_pending != 0 && pending == 0) stop_here();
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

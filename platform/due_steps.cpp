/*
 * Keeps a table of plain functions with the time each is due. Asking and cancelling only change
 * the table; steps run inside run(), which then tells how long the caller may wait before calling
 * again. Freed places are reused, so table order says nothing about which step is due first.
 */
#include "platform/due_steps.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace pc {
namespace {

#ifdef NDEBUG
constexpr bool checked_build = false;
#else
constexpr bool checked_build = true;
#endif

[[noreturn]] void table_full() {
    constexpr std::string_view told = "timer table full: a step more than DueSteps::room\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, told.data(), told.size());
    std::abort();
}

DueSteps& program_table() {
    static DueSteps table;
    return table;
}

}  // namespace

void DueSteps::at(Step step, Nanoseconds when) {
    Due* free_place = nullptr;
    for (Due& due : steps_) {
        if (due.step == step) {
            due.when = when;
            return;
        }
        // The search goes on past a free place: the step may stand further on and would otherwise
        // be entered twice.
        if (due.step == nullptr && free_place == nullptr) free_place = &due;
    }
    if (free_place != nullptr) {
        *free_place = {step, when};
        return;
    }
    if (checked_build && steps_.size() >= room) table_full();
    steps_.push_back({step, when});
}

void DueSteps::cancel(Step step) {
    for (Due& due : steps_) {
        if (due.step == step) due = {};
    }
}

int DueSteps::run(Nanoseconds now) {
    // By index, and the place freed before the step runs: a step may ask again, for itself or
    // another, and the table may grow meanwhile.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].step == nullptr || steps_[i].when > now) continue;
        // A step asking again for itself gets this place or an earlier one, so even if already due
        // it waits for the next call.
        std::exchange(steps_[i], {}).step();
    }
    std::optional<Nanoseconds> next;
    for (const Due& due : steps_) {
        if (due.step != nullptr && (!next || due.when < *next)) next = due.when;
    }
    if (!next) return -1;
    const Nanoseconds wait = std::max<Nanoseconds>(*next - now, 0);
    // Rounded up, so a wait does not end before the step is due: 1,200,000 ns left gives 2 ms, 0
    // gives 0.
    return static_cast<int>((wait + nanoseconds_per_millisecond - 1) / nanoseconds_per_millisecond);
}

std::size_t DueSteps::size() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(steps_, [](const Due& due) { return due.step != nullptr; }));
}

void run_when_due(DueSteps::Step step, Nanoseconds at) {
    program_table().at(step, at);
}

void cancel_due_step(DueSteps::Step step) {
    program_table().cancel(step);
}

int run_due_steps() {
    return program_table().run(monotonic_now());
}

}  // namespace pc

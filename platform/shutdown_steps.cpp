/*
 * A process-wide stack of function pointers, which at_shutdown fills and run_shutdown empties.
 */
#include "platform/shutdown_steps.hpp"

#include <algorithm>
#include <vector>

namespace pc {
namespace {

std::vector<void (*)()>& steps() {
    static std::vector<void (*)()> registered;
    return registered;
}

}  // namespace

void at_shutdown(void (*step)()) {
    if (std::ranges::find(steps(), step) == steps().end()) steps().push_back(step);
}

void run_shutdown() {
    while (!steps().empty()) {
        void (*step)() = steps().back();
        // Popped before the call: popped afterwards, a step registered by this one would be lost.
        steps().pop_back();
        step();
    }
}

}  // namespace pc

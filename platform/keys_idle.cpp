/*
 * A key wait schedules the one registered step and cancels it on ending.
 */
#include "platform/keys_idle.hpp"

#include "platform/due_steps.hpp"

namespace pc {
namespace {

void (*keys_idle_step)() = nullptr;

}  // namespace

void when_keys_idle(void (*step)()) {
    keys_idle_step = step;
}

KeyWait::KeyWait() {
    if (keys_idle_step != nullptr) run_when_due(keys_idle_step, monotonic_now() + keys_idle_after);
}

// Cancels the step registered now, so it must stay unchanged during a wait.
KeyWait::~KeyWait() {
    if (keys_idle_step != nullptr) cancel_due_step(keys_idle_step);
}

}  // namespace pc

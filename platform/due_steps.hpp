// The timer table: steps to run once the monotonic clock reaches their time, run by the
// terminal's key wait (getch) and delay. A program polling its line runs none: the line sees to
// itself there (held bytes leave as it waits, the trace looks in every 256 status reads).
//
// Interface summary:
//   DueSteps                 a table of steps, each at most once, with room for `room` of them
//     at(step, when)         `step` runs once the clock reaches `when` (ns); given again, its
//                            time moves
//     cancel(step)           it does not run
//     run(now)               runs the steps whose time has come (a step may ask to run again);
//                            the milliseconds from `now` to the next, -1 when none is left
//                            (waits block no longer)
//     size()                 the steps waiting
//   A step more than the room is a programming error (the program has a fixed set of steps):
//   a checked build (assertions on, as the tests are built) ends at once with a message on
//   stderr; a release build keeps the step all the same (the table grows), so that no request
//   is ever lost.
//   run_when_due(step, at), cancel_due_step(step), run_due_steps()
//                            the program's own table, run at the monotonic clock
#pragma once

#include <cstddef>
#include <vector>

#include "platform/monotonic_clock.hpp"

namespace pc {

class DueSteps {
  public:
    using Step = void (*)();
    // The held bytes' delivery, the trace's look, the ports' let-go at a key wait, one spare.
    static constexpr std::size_t room = 4;

    DueSteps() { steps_.reserve(room); }
    void at(Step step, Nanoseconds when);
    void cancel(Step step);
    int run(Nanoseconds now);
    std::size_t size() const;

  private:
    struct Due {
        Step step = nullptr;  // nullptr: a free place
        Nanoseconds when = 0;
    };
    std::vector<Due> steps_;
};

void run_when_due(DueSteps::Step step, Nanoseconds at);
void cancel_due_step(DueSteps::Step step);
int run_due_steps();

}  // namespace pc

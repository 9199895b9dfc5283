#include "platform/job_stop.hpp"

#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <vector>

namespace pc {
namespace {

struct StopSteps {
    void (*give)() = nullptr;
    void (*take)() = nullptr;
};

std::vector<StopSteps>& stop_steps() {
    static std::vector<StopSteps> registered;
    return registered;
}

}  // namespace

void at_stop(void (*give)(), void (*take)()) {
    for (const StopSteps& s : stop_steps()) {
        if (s.give == give && s.take == take) return;
    }
    stop_steps().push_back({give, take});
}

// SIGTSTP's own action for the whole process group, as a shell stops a job: a script that runs
// the program (and a simulator it started) stops too, so the shell that ran the script sees its
// job stopped and, at `fg`, continues them all. The ports and the terminal are given back first.
void stop_job() {
    // By index: a step may register another.
    for (std::size_t i = stop_steps().size(); i-- > 0;) {
        if (void (*give)() = stop_steps()[i].give; give != nullptr) give();
    }
    struct sigaction ours {};
    struct sigaction own {};
    own.sa_handler = SIG_DFL;
    sigemptyset(&own.sa_mask);
    sigaction(SIGTSTP, &own, &ours);
    ::kill(0, SIGTSTP);  // returns once continued (at once in an orphaned process group)
    sigaction(SIGTSTP, &ours, nullptr);
}

void resume_job() {
    for (std::size_t i = 0; i < stop_steps().size(); ++i) {
        if (void (*take)() = stop_steps()[i].take; take != nullptr) take();
    }
}

}  // namespace pc

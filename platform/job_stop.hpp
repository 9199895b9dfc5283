// A stop of the program as a shell's job (Ctrl-Z, SIGTSTP) and its continuation.
//
// Interface summary:
//   at_stop(give, take)   a pair of steps of a stop: give before it (the ports let go, the
//                         terminal handed back as it was), take once continued (the terminal
//                         taken again, the screen shown as it is; nullptr: nothing to take, a
//                         port is taken again at its next use); kept once however often given
//   stop_job()            runs the give steps in reverse order of registration, then stops the
//                         whole process group as a shell stops a job (SIGTSTP's own action: a
//                         script that runs the program stops with it, so its shell shows the
//                         prompt; the kernel discards it in an orphaned process group);
//                         returns once continued
//   resume_job()          runs the take steps in order of registration
#pragma once

namespace pc {

void at_stop(void (*give)(), void (*take)());
void stop_job();
void resume_job();

}  // namespace pc

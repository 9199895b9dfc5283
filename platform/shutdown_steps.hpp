// The steps of a program run's orderly end: at its return from main and on a signal.
//
// Interface summary:
//   at_shutdown(step)   a step of the orderly end (close output files, restore the screen), kept
//                       once however often it is given
//   run_shutdown()      runs the steps in reverse order of registration, each once: a step
//                       given later (a file opened after the end began) runs in its turn too
#pragma once

namespace pc {

void at_shutdown(void (*step)());
void run_shutdown();

}  // namespace pc

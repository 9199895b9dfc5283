// TRACEL20's own actions: the menu's (download_data, log_data) and the work each does, which
// the command line calls too (shell/ending.hpp).
//
// Interface summary:
//   download()       identification, the output file, memories 0000 up, the file closed
//   log(logged)      identification, the output file, then the current frequency asked for
//                    without pause, every change a line in the file and, once written, to
//                    logged(line); until ESC or a failure (or a signal: the session's end)
//   log_data's drawing and the command line's printing are the two `logged`
#pragma once

#include <cstdint>

#include "shell/ending.hpp"

namespace tracel20 {

halvern::Done download();
halvern::Done log(void (*logged)(const char* line));
halvern::Done log_printed();  // log() with each line on stdout (the command line's)

std::int16_t download_data();
std::int16_t log_data();

}  // namespace tracel20

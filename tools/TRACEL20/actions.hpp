// TRACEL20's own actions: the menu's (download_data, log_data) and the work each does, which
// the command line calls too (shell/ending.hpp).
//
// Interface summary:
//   download()       identification, the output file, memories 0000 up, the file closed
//   log(logged)      identification, the output file, then the current frequency asked for
//                    without pause, every change a line in the file and, once written, to
//                    logged(line); until ESC or a failure (or a signal: the session's end)
//   log_frequencies(file, logging, logged)   the polling loop alone: each reported frequency
//                    that differs from the last one logged a line in the file, on the disk,
//                    then to logged(line); until ESC (quiet), ten failed attempts of one
//                    request (unanswered) or a line not written. `logging` carries the last
//                    frequency and the counts from one call to the next
//   log_unattended() the command line's --log: log() with each line on stdout that goes on
//                    through outages of any length (log_unattended.cpp)
//   log_data's drawing and the command line's printing are the two `logged`
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "shell/ending.hpp"

namespace tracel20 {

halvern::Done download();
halvern::Done log(void (*logged)(const char* line));
struct Logging {
    std::array<std::uint8_t, 5> previous_frequency{};  // all 0x00 at the start of a run
    std::uint32_t records = 0;
    std::uint64_t answers = 0;  // frequency requests answered
};
halvern::Ending log_frequencies(std::FILE* datafile, Logging& logging,
                                void (*logged)(const char* line));
halvern::Done log_unattended();

std::int16_t download_data();
std::int16_t log_data();

}  // namespace tracel20

// RIVDL_20's own action: the menu's (download_data) and the work it does, which the command
// line calls too (shell/ending.hpp).
//
// Interface summary:
//   Drawing            what the menu action shows as the work goes (each may be nullptr):
//                      connecting (before the identification), downloading (after it), and
//                      record(n) after the nth line is written
//   download(drawing)  the output file, the identification, banks 00 to 09, the log, the file
//                      closed
//   download()         the same without a screen (the command line)
#pragma once

#include <cstdint>

#include "shell/ending.hpp"

namespace rivdl_20 {

struct Drawing {
    void (*connecting)() = nullptr;
    void (*downloading)() = nullptr;
    void (*record)(std::uint16_t record) = nullptr;
};

halvern::Done download(const Drawing& drawing);
halvern::Done download();

std::int16_t download_data();

}  // namespace rivdl_20

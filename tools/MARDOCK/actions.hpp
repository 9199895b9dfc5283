// MARDOCK's own action: the menu's (download_data) and the work it does, which the command
// line calls too (shell/ending.hpp).
//
// Interface summary:
//   download()   the identification, the output file, memories 0000 up, the file closed
#pragma once

#include <cstdint>

#include "shell/ending.hpp"

namespace mardock {

halvern::Done download();
std::int16_t download_data();

}  // namespace mardock

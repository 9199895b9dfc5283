// The Tracelle as TRACEL20 talks to it: the identification exchange that both the download and
// the logging start with (frames: serial/binary_frame.hpp; request codes:
// serial/command_codes.hpp).
//
// Interface summary:
//   identify()          sends FE FE `address` E0 7F 09 FD under the retry rule and accepts
//                       7F 09 "TRL", two packed-decimal bytes, FD; good when the recorder
//                       answered so, cancelled after ESC, else failed
#pragma once

#include <cstdint>

#include "serial/retry.hpp"

namespace tracel20 {

halvern::Outcome identify();

}  // namespace tracel20

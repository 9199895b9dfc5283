// The Tracelle as TRACEL20 talks to it: its request codes, and the identification exchange
// that both the download and the logging start with (frames: serial/binary_frame.hpp).
//
// Interface summary:
//   identify()          sends FE FE `address` E0 7F 09 FD under the retry rule and accepts
//                       7F 09 "TRL", two packed-decimal bytes, FD; good when the recorder
//                       answered so, cancelled after ESC, else failed
#pragma once

#include <cstdint>

#include "serial/retry.hpp"

namespace tracel20 {

constexpr std::uint8_t memory_frequency_sub = 0x22;
constexpr std::uint8_t memory_count_sub = 0x23;
constexpr std::uint8_t read_frequency_command = 0x03;

halvern::Outcome identify();

}  // namespace tracel20

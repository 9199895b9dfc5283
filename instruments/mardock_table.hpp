// Memory tables for the Mardock model: a generated one that looks like a day of monitoring, and
// one read from text.
//
// Interface summary:
//   generated_memories(n, seed)   n memories (at most 10,000), frequencies on the channel
//                                 raster of common bands, counts 1 to 99,999; the same seed
//                                 gives the same table
//   parse_memories(text, error)   one memory per line, "frequency_hz,count"; blank lines and
//                                 lines starting with '#' are skipped; on a bad line: nullopt
//                                 and `error` names the line
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/mardock.hpp"

namespace instruments {

std::vector<MardockMemory> generated_memories(std::size_t n, std::uint32_t seed = 1);
std::optional<std::vector<MardockMemory>> parse_memories(std::string_view text, std::string& error);

}  // namespace instruments

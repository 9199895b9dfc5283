// Memory tables for the simulated Tracelle: a generated one that looks like a real scan, and one
// read from a file.
//
// Interface summary:
//   tracelle_memories(n, seed)   n memories (at most 10,000): frequencies from 25 to 1300 MHz on
//                                 5 kHz or 12.5 kHz channels of the usual bands, counts from 1 on,
//                                 mostly small; the same seed gives the same table
//   parse_tracelle_memory(line)       "frequency_hz,count", or nothing when the line is not one
//   read_tracelle_memories(path, error) one memory per line; blank lines and lines starting with
//   '#'
//                                 are skipped; nothing, with a message in error, on a bad line
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/tracelle.hpp"

namespace instruments {

std::vector<TracelleMemory> tracelle_memories(std::size_t count, std::uint32_t seed = 20);
std::optional<TracelleMemory> parse_tracelle_memory(std::string_view line);
std::optional<std::vector<TracelleMemory>> read_tracelle_memories(const std::string& path,
                                                                  std::string& error);

}  // namespace instruments

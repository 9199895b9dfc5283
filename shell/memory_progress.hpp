// A memory download's progress as the terminal's title tells it: "memory 1234", and how many
// records are written (platform/console/progress.hpp).
#pragma once

#include <cstdint>

#include "serial/memory_number.hpp"

namespace halvern {

void memory_progress(const MemoryNumber& memory, std::uint32_t written);

}  // namespace halvern

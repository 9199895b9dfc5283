// The memory request of the frequency-memory downloads: 7F, the sub-command that names what is
// asked of the memory, and the memory number's two bytes; under the retry rule, each reply
// checked against the tool's layout.
#pragma once

#include <cstdint>
#include <span>

#include "serial/binary_frame.hpp"
#include "serial/memory_number.hpp"

namespace halvern {

constexpr std::uint8_t memory_command = 0x7F;

// `refusal`: what the instrument's NG frame means for this memory.
inline Outcome request_memory(std::uint8_t sub, const MemoryNumber& memory,
                              std::span<const Position> layout, Verdict refusal) {
    return request({memory_command, sub, memory.high_byte(), memory.low_byte()}, layout, refusal);
}

}  // namespace halvern

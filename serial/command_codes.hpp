// The command bytes of the binary requests, as the tools send them and the simulated instruments
// answer them: CI-V's own commands for the receiver's frequency and mode, and 7F, the one
// command with a sub-command byte (the frame's position 5), which says what is asked.
#pragma once

#include <cstdint>

namespace halvern {

constexpr std::uint8_t read_frequency_command = 0x03;  // the reply: five frequency bytes
constexpr std::uint8_t read_mode_command = 0x04;       // the reply: mode and filter
constexpr std::uint8_t set_frequency_command = 0x05;   // five frequency bytes
constexpr std::uint8_t set_mode_command = 0x06;        // a mode code (and a filter)
constexpr std::uint8_t extended_command = 0x7F;        // a sub-command follows

// 7F's sub-commands.
constexpr std::uint8_t identification_sub = 0x09;
constexpr std::uint8_t remote_control_sub = 0x02;  // the Kestrine board

// A memory's two requests, each followed by the memory number's two bytes.
struct MemorySubs {
    std::uint8_t frequency;  // the reply: five frequency bytes
    std::uint8_t count;      // the reply: three count bytes
};
constexpr MemorySubs tracelle_memory{0x22, 0x23};
constexpr MemorySubs mardock_memory{0x40, 0x41};

}  // namespace halvern

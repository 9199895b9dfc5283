// The tables behind the settings `base`, `rate` and `mode`: each port, rate and receiver mode
// once, with everything the shell's dialogs and status bar show of it and what the serial link
// sends for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/com/com_bases.hpp"

namespace halvern {

struct PortEntry {
    std::int16_t base;
    std::string_view dialog_line;
    std::string_view text;
};
constexpr std::array<PortEntry, 4> ports{{
    {pc::com_bases[0], "<1>  COM1", "COM1"},
    {pc::com_bases[1], "<2>  COM2", "COM2"},
    {pc::com_bases[2], "<3>  COM3", "COM3"},
    {pc::com_bases[3], "<4>  COM4", "COM4"},
}};

// Bits per second = 115,200 / divisor.
struct RateEntry {
    std::uint16_t divisor;
    std::string_view dialog_line;
    std::string_view status;
};
constexpr std::array<RateEntry, 5> rates{{
    {12, "<1>  9600 bps", "9600"},
    {24, "<2>  4800 bps", "4800"},
    {48, "<3>  2400 bps", "2400"},
    {96, "<4>  1200 bps", "1200"},
    {384, "<5>  300 bps", " 300"},
}};

// The receiver modes, by their CI-V mode codes.
struct ModeEntry {
    std::uint8_t code;
    std::string_view dialog_line;
    std::string_view status;
};
constexpr std::array<ModeEntry, 3> modes{{
    {0x02, "<1>  AM", " AM"},
    {0x05, "<2>  NFM", "NFM"},
    {0x06, "<3>  WFM", "WFM"},
}};

}  // namespace halvern

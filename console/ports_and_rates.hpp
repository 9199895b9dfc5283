// The port table and the rate table's keys and texts, shared by the dialogs and the status bar.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace halvern {

struct PortEntry {
    std::int16_t base;
    std::string_view text;
};
constexpr std::array<PortEntry, 4> ports{{
    {0x3F8, "COM1"},
    {0x2F8, "COM2"},
    {0x3E8, "COM3"},
    {0x2E8, "COM4"},
}};

struct RateEntry {
    std::string_view dialog_line;
    std::string_view status;
};
constexpr std::array<RateEntry, 5> rates{{
    {"<1>  9600 bps", "9600"},
    {"<2>  4800 bps", "4800"},
    {"<3>  2400 bps", "2400"},
    {"<4>  1200 bps", "1200"},
    {"<5>  300 bps", " 300"},
}};

}  // namespace halvern

// What must hold of the settings and the screen whatever keys were pressed.
//
// Interface summary:
//   SettingRules             which settings the tool has: rate, its address range, a file name,
//                            mode and frequency
//   check_settings(rules)    base one of the four ports, rate 0..4, address in range, the file
//                            name NUL-ended within 81 bytes, not empty, no small letters, mode
//                            2/5/6, the frequency digits 0..9 and a frequency the receiver takes
//                            on its channel steps; settings a tool lacks stay at 0 or empty
//   check_screen()           the text window inside the screen, the cursor inside the window
//   acceptable_frequency(d)  25..519.9999 or 760..1299.9999 MHz, a multiple of 5 or 12.5 kHz
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/console/screen.hpp"
#include "settings/settings.hpp"
#include "tests/fuzz/verdict.hpp"

namespace fuzz {

struct SettingRules {
    bool rate = false;
    std::uint8_t first_address = 0;
    std::uint8_t last_address = 0;
    bool filename = false;
    bool receiver = false;  // mode and frequency
};

inline bool acceptable_frequency(const std::array<std::uint8_t, 8>& d) {
    const int mhz = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
    if (mhz < 25 || mhz >= 1300 || (mhz >= 520 && mhz < 760)) return false;
    const int hundreds_of_hz = d[4] * 1000 + d[5] * 100 + d[6] * 10 + d[7];
    return hundreds_of_hz % 50 == 0 || hundreds_of_hz % 125 == 0;
}

inline void check_settings(const SettingRules& rules) {
    using namespace halvern;
    require(base == 0x3F8 || base == 0x2F8 || base == 0x3E8 || base == 0x2E8, "base %04X",
            static_cast<unsigned>(base) & 0xFFFF);
    require(rules.rate ? rate >= 0 && rate <= 4 : rate == 0, "rate %d", rate);
    require(address >= rules.first_address && address <= rules.last_address, "address %02X",
            address);
    const auto end = std::find(filename.begin(), filename.end(), '\0');
    require(end != filename.end(), "the file name has no NUL within its 81 bytes");
    require(rules.filename ? end != filename.begin() : end == filename.begin(), "file name \"%s\"",
            filename.data());
    require(std::none_of(filename.begin(), end, [](char c) { return c >= 'a' && c <= 'z'; }),
            "file name \"%s\" has small letters", filename.data());
    const std::array<std::uint8_t, 8> digits{freq_1g,   freq_100m, freq_10m, freq_1m,
                                             freq_100k, freq_10k,  freq_1k,  freq_100};
    if (!rules.receiver) {
        require(
            mode == 0 && std::all_of(digits.begin(), digits.end(), [](auto d) { return d == 0; }),
            "mode or frequency set in a tool without them");
        return;
    }
    require(mode == 2 || mode == 5 || mode == 6, "mode %u", mode);
    require(std::all_of(digits.begin(), digits.end(), [](auto d) { return d <= 9; }),
            "a frequency digit above 9");
    require(acceptable_frequency(digits), "frequency %u%u%u%u.%u%u%u%u MHz", digits[0], digits[1],
            digits[2], digits[3], digits[4], digits[5], digits[6], digits[7]);
}

inline void check_screen() {
    const pc::Screen& s = pc::screen();
    const pc::Window& w = s.window;
    require(1 <= w.left && w.left <= w.right && w.right <= pc::Screen::columns && 1 <= w.top &&
                w.top <= w.bottom && w.bottom <= pc::Screen::rows,
            "window %d,%d,%d,%d", w.left, w.top, w.right, w.bottom);
    require(w.left <= s.cursor_column && s.cursor_column <= w.right && w.top <= s.cursor_row &&
                s.cursor_row <= w.bottom,
            "cursor %d,%d outside the window", s.cursor_column, s.cursor_row);
}

}  // namespace fuzz

// The program-wide settings: what the dialogs change, the status bar shows and the serial link
// and the tools' actions read. They start from the profile's defaults at every program start.
#pragma once

#include <array>
#include <cstdint>

namespace halvern {

extern std::int16_t base;              // UART I/O base of the selected COM port
extern std::int16_t rate;              // index into the rate table
extern std::uint8_t address;           // the instrument's bus address
extern std::array<char, 81> filename;  // output file name, NUL-ended
extern std::uint8_t mode;              // receiver mode code: 2 AM, 5 NFM, 6 WFM
extern std::uint8_t freq_1g, freq_100m, freq_10m, freq_1m, freq_100k, freq_10k, freq_1k, freq_100;

// Every setting to the profile's default.
void set_defaults();

}  // namespace halvern

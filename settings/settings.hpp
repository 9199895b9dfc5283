// The program-wide settings: what the shell's dialogs change and its status bar shows, and what
// the serial link and the tools' actions read. Their home is apart from both, so that the
// serial link needs nothing of the shell. The shell sets them to the profile's defaults at
// every program start (set_defaults, console.hpp).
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

// The eight frequency digits taken and put back as one value, 1 GHz down to 100 Hz.
using FrequencyDigits = std::array<std::uint8_t, 8>;
FrequencyDigits frequency_digits();
void set_frequency_digits(const FrequencyDigits& digits);

}  // namespace halvern

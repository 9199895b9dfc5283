/*
 * Defines the settings as plain globals shared across the program, and copies the eight frequency
 * digits out and in as one array.
 */
#include "settings/settings.hpp"

#include "settings/choices.hpp"

namespace halvern {

std::int16_t base = ports[0].base;
// Index 0 is the 9600 bps entry, divisor 12.
std::int16_t rate = 0;
std::uint8_t address = 0;
std::array<char, 81> filename{};
std::uint8_t mode = 0;
std::uint8_t freq_1g = 0, freq_100m = 0, freq_10m = 0, freq_1m = 0;
std::uint8_t freq_100k = 0, freq_10k = 0, freq_1k = 0, freq_100 = 0;

FrequencyDigits frequency_digits() {
    return {freq_1g, freq_100m, freq_10m, freq_1m, freq_100k, freq_10k, freq_1k, freq_100};
}

void set_frequency_digits(const FrequencyDigits& digits) {
    // The order must mirror frequency_digits(), or a saved frequency comes back with its digits
    // swapped.
    freq_1g = digits[0];
    freq_100m = digits[1];
    freq_10m = digits[2];
    freq_1m = digits[3];
    freq_100k = digits[4];
    freq_10k = digits[5];
    freq_1k = digits[6];
    freq_100 = digits[7];
}

}  // namespace halvern

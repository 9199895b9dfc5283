#include "settings/settings.hpp"

namespace halvern {

std::int16_t base = 0x3F8;
std::int16_t rate = 0;
std::uint8_t address = 0;
std::array<char, 81> filename{};
std::uint8_t mode = 0;
std::uint8_t freq_1g = 0, freq_100m = 0, freq_10m = 0, freq_1m = 0;
std::uint8_t freq_100k = 0, freq_10k = 0, freq_1k = 0, freq_100 = 0;

}  // namespace halvern

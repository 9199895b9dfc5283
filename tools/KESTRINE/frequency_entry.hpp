// The rules for a receive frequency typed in megahertz.
//
// Interface summary:
//   FrequencyDigits       one digit per decade, 1 GHz down to 100 Hz (settings/settings.hpp)
//   parse_frequency(text) the digits of an acceptable entry; nothing when the entry is not a
//                         frequency, lies outside the receiver's range (25 to 519.9999 and 760 to
//                         1299.9999 MHz) or off its channel steps (5 kHz and 12.5 kHz)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/settings.hpp"

namespace kestrine {

using halvern::FrequencyDigits;

std::optional<FrequencyDigits> parse_frequency(std::string_view text);

}  // namespace kestrine

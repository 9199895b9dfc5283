// The sixteen hexadecimal digits as the PC shows them, in capitals: for addresses on the
// screen, the keys that choose them, and the bytes of the wire trace.
#pragma once

#include <string_view>

namespace pc {

constexpr std::string_view hex_digits = "0123456789ABCDEF";

// The digit of the low four bits of `value`.
constexpr char hex_digit(unsigned value) {
    return hex_digits[value & 0x0F];
}

}  // namespace pc

// Packed decimal, as the binary frames carry numbers: two decimal digits in a byte, the first
// in the high half. A byte is valid when both halves are 0 to 9.
//
// Interface summary:
//   packed(high, low)     the byte of two digits
//   packed_pair(value)    the lowest two decimal digits of `value` as one byte
//   is_packed(byte)       whether both halves are 0 to 9
//   decimal(byte)         the two digits as a number, 0 to 99
#pragma once

#include <cstdint>

namespace halvern {

constexpr std::uint8_t packed(int high, int low) {
    return static_cast<std::uint8_t>(high << 4 | low);
}
constexpr std::uint8_t packed_pair(std::uint64_t value) {
    return packed(static_cast<int>(value / 10 % 10), static_cast<int>(value % 10));
}
constexpr bool is_packed(std::uint8_t byte) {
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}
constexpr int decimal(std::uint8_t byte) {
    return (byte >> 4) * 10 + (byte & 0x0F);
}

}  // namespace halvern

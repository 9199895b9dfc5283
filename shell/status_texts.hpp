// The value texts of the status bar, from the settings they show.
//
// Interface summary:
//   port_text(base)            "COM1" .. "COM4"; empty for any other base
//   rate_text(rate)            "9600" .. " 300"; empty outside 0..4
//   address_text(a, first)     two upper-case hex digits when a is one of the sixteen addresses
//                              from `first`; empty otherwise
//   mode_text(mode)            " AM", "NFM", "WFM"; empty for any other code
//   frequency_text(digits)     nine characters: MHz with leading zeros blanked from the left,
//                              ".", four decimal digits
//   filename_text(name)        the name, or its last 25 characters when longer
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvern {

// A short text kept by value, so it needs no storage of its own.
struct Field {
    std::array<char, 9> chars{};
    std::size_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
};

constexpr std::size_t filename_shown = 25;

std::string_view port_text(std::int16_t base);
std::string_view rate_text(std::int16_t rate);
Field address_text(std::uint8_t address, std::uint8_t first);
std::string_view mode_text(std::uint8_t mode);
Field frequency_text(const std::array<std::uint8_t, 8>& digits);
std::string_view filename_text(std::string_view name);

}  // namespace halvern

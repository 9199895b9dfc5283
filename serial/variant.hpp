// A tool's serial variant, as data: what differs between the tools' exchanges.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/uart/uart8250.hpp"

namespace halvern {

enum class Frame : std::uint8_t { binary, ascii };

struct Variant {
    Frame frame;
    std::uint16_t fixed_divisor;  // 0: the rate table's divisor for `rate`
    std::uint32_t poll_limit;     // line-status reads per byte
    bool esc_cancel;              // the keyboard is checked while waiting; ESC gives result 2
    bool echo_check;              // every byte sent must come back unchanged
    std::int16_t attempts;        // attempts per request
};

// The divisor of a fixed rate, from the rate as the status bar shows it ("19,200"): a tool writes
// its rate once. A text that is no rate the UART makes exactly does not compile.
consteval std::uint16_t fixed_divisor_of(std::string_view shown) {
    std::uint32_t bps = 0;
    for (const char c : shown) {
        if (c == ',') continue;
        if (c < '0' || c > '9') throw std::invalid_argument("a rate is digits and commas");
        bps = bps * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (bps == 0 || pc::uart_clock_bps % bps != 0) {
        throw std::invalid_argument("no divisor gives this rate");
    }
    return static_cast<std::uint16_t>(pc::uart_clock_bps / bps);
}

// The program's variant, set by use_profile() (shell/shell.hpp).
extern const Variant* variant;

}  // namespace halvern

// A tool's serial variant, as data: what differs between the tools' exchanges.
#pragma once

#include <cstdint>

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

// The program's variant, set by use_profile() (shell/shell.hpp).
extern const Variant* variant;

}  // namespace halvern

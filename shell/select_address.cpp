// The bus-address dialog: "0" to "9" and "A" to "F" (either case) choose one of the sixteen
// addresses from the profile's first one; Enter keeps it. The UART is not touched.
#include <array>

#include "platform/hex_digits.hpp"
#include "settings/settings.hpp"
#include "shell/key_list_dialog.hpp"
#include "shell/shell.hpp"
#include "shell/status_texts.hpp"

namespace halvern {

namespace {

// "<k>  aa            <k+8>  bb" for the keys k = 0..7.
using Line = std::array<char, 26>;
Line address_line(std::uint8_t first, int key) {
    Line line{};
    line.fill(' ');
    for (int half = 0; half < 2; ++half) {
        const int k = key + 8 * half;
        const auto at = static_cast<std::size_t>(19 * half);
        const Field digits = address_text(static_cast<std::uint8_t>(first + k), first);
        line[at] = '<';
        line[at + 1] = pc::hex_digit(static_cast<unsigned>(k));
        line[at + 2] = '>';
        line[at + 5] = digits.chars[0];
        line[at + 6] = digits.chars[1];
    }
    return line;
}

std::optional<int> offset_of(int code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= 'A' && code <= 'F') return code - 'A' + 10;
    if (code >= 'a' && code <= 'f') return code - 'a' + 10;
    return std::nullopt;
}

}  // namespace

std::int16_t select_address() {
    const std::uint8_t first = profile->address_base;
    std::array<Line, 8> chars{};
    std::array<Text, 8> lines{};
    for (int key = 0; key < 8; ++key) {
        const auto i = static_cast<std::size_t>(key);
        chars[i] = address_line(first, key);
        lines[i] = Text{8, 4 + key, {chars[i].data(), chars[i].size()}};
    }
    draw_key_list(10, profile->address_title, lines);
    if (const auto offset = read_selection(offset_of)) {
        address = static_cast<std::uint8_t>(first + *offset);
    }
    return 0;
}

}  // namespace halvern

// UTF-8 as the host writes it, checked in one place: a reason in the terminal's title, a file
// name given on the command line, halvern-export's text fields.
//
// Interface summary:
//   Utf8Character          a character's code point and the bytes it takes
//   utf8_character(text)   the character at the start of `text` when it is well-formed UTF-8
//                          (RFC 3629: its shortest form, no surrogate, at most U+10FFFF), else
//                          nothing; an ASCII byte is a character of one byte
//   is_c1_control(code)    U+0080 to U+009F, which a terminal takes for commands
//
// Every user is as strict: bytes that only look like a character (an overlong '/', a lead byte
// past F4) are never taken for one. What a user then refuses of the characters is its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

struct Utf8Character {
    char32_t code;
    std::size_t length;
};

constexpr std::optional<Utf8Character> utf8_character(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return Utf8Character{lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80) return std::nullopt;
        code = code << 6 | (byte(i) & 0x3FU);
    }
    constexpr std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF) return std::nullopt;  // overlong, past Unicode
    if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;            // surrogates
    return Utf8Character{code, length};
}

constexpr bool is_c1_control(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

}  // namespace pc

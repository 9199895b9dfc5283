// Reply layouts as data, written apart from the tools' own checks: the fuzz peer fills them
// from the fuzz input, and the references check what the program received against them.
//
// Interface summary:
//   Slot                 one position: a fixed byte, a packed-decimal byte, a digit '0'..'9',
//                        "N" or "S", "E" or "W"
//   Layout               a whole reply, position 0 first
//   reply_header(a)      FE FE E0 a: the first four positions of every binary reply
//   binary_reply(a, b)   FE FE E0 a, the body b, FD
//   ascii_reply(p)       from a pattern: 'd' a digit, 'n' N/S, 'e' E/W, else the character; CR
//   fits(byte, slot)     whether a byte is good for a slot
//   matches(r, layout)   every position of the layout against the reply
//   fill(slot, raw, ok)  a byte for a slot from a byte of the input; with ok, one that fits
//   request_frame(to, b) FE FE to E0, the body b, FD: a binary request as it goes on the wire
//   memory_bytes(m)      a memory number 0..9999 as two packed-decimal bytes, high pair first
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

struct Slot {
    enum class Kind : std::uint8_t { fixed, packed, digit, north_south, east_west };
    Kind kind = Kind::fixed;
    std::uint8_t value = 0;
};

using Layout = std::vector<Slot>;

inline Slot fixed(std::uint8_t value) {
    return {Slot::Kind::fixed, value};
}
inline Slot packed() {
    return {Slot::Kind::packed};
}

inline Layout reply_header(std::uint8_t from) {
    return {fixed(0xFE), fixed(0xFE), fixed(0xE0), fixed(from)};
}

inline Layout binary_reply(std::uint8_t from, std::initializer_list<Slot> body) {
    Layout layout = reply_header(from);
    layout.insert(layout.end(), body);
    layout.push_back(fixed(0xFD));
    return layout;
}

inline Layout ascii_reply(std::string_view pattern) {
    Layout layout;
    for (const char c : pattern) {
        switch (c) {
            case 'd':
                layout.push_back({Slot::Kind::digit});
                break;
            case 'n':
                layout.push_back({Slot::Kind::north_south});
                break;
            case 'e':
                layout.push_back({Slot::Kind::east_west});
                break;
            default:
                layout.push_back(fixed(static_cast<std::uint8_t>(c)));
                break;
        }
    }
    layout.push_back(fixed('\r'));
    return layout;
}

inline bool fits(std::uint8_t byte, Slot slot) {
    switch (slot.kind) {
        case Slot::Kind::fixed:
            return byte == slot.value;
        case Slot::Kind::packed:
            return (byte >> 4) < 10 && (byte & 0x0F) < 10;
        case Slot::Kind::digit:
            return byte >= '0' && byte <= '9';
        case Slot::Kind::north_south:
            return byte == 'N' || byte == 'S';
        case Slot::Kind::east_west:
            return byte == 'E' || byte == 'W';
    }
    return false;
}

inline bool matches(std::span<const std::uint8_t> reply, const Layout& layout) {
    if (reply.size() < layout.size()) return false;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (!fits(reply[i], layout[i])) return false;
    }
    return true;
}

inline std::uint8_t fill(Slot slot, std::uint8_t raw, bool ok) {
    if (slot.kind == Slot::Kind::fixed) return slot.value;
    if (!ok) return raw;
    switch (slot.kind) {
        case Slot::Kind::packed:
            return static_cast<std::uint8_t>(((raw >> 4) % 10) << 4 | (raw & 0x0F) % 10);
        case Slot::Kind::digit:
            return static_cast<std::uint8_t>('0' + raw % 10);
        case Slot::Kind::north_south:
            return (raw & 1) != 0 ? 'S' : 'N';
        case Slot::Kind::east_west:
            return (raw & 1) != 0 ? 'W' : 'E';
        case Slot::Kind::fixed:
            break;
    }
    return raw;
}

inline std::vector<std::uint8_t> request_frame(std::uint8_t to,
                                               std::initializer_list<std::uint8_t> body) {
    std::vector<std::uint8_t> frame{0xFE, 0xFE, to, 0xE0};
    frame.insert(frame.end(), body);
    frame.push_back(0xFD);
    return frame;
}

inline std::array<std::uint8_t, 2> memory_bytes(int m) {
    return {static_cast<std::uint8_t>((m / 1000) << 4 | (m / 100) % 10),
            static_cast<std::uint8_t>((m / 10) % 10 << 4 | m % 10)};
}

}  // namespace fuzz

// Position-by-position checks of `response` against an expected layout.
#include "serial/binary_frame.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/packed_decimal.hpp"
#include "serial/reply_layout.hpp"
#include "settings/settings.hpp"

namespace halvern {

bool position_matches(int index, Position expected) {
    // An index outside `response` fails the match, so a layout longer than the buffer never reads
    // past its end.
    if (index < 0 || index >= static_cast<int>(response.size())) return false;
    const std::uint8_t byte = response[static_cast<std::size_t>(index)];
    switch (expected.kind) {
        case Position::Kind::byte:
            return byte == expected.a;
        case Position::Kind::address:
            // Read at each check, so a constexpr layout follows the current `address`.
            return byte == address;
        case Position::Kind::packed:
            return is_packed(byte);
        case Position::Kind::digit:
            return byte >= '0' && byte <= '9';
        case Position::Kind::either:
            return byte == expected.a || byte == expected.b;
    }
    return false;
}

// Stops at the first mismatch; bytes beyond the layout are ignored, and an empty layout matches
// anything.
bool reply_matches(std::span<const Position> layout) {
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (!position_matches(static_cast<int>(i), layout[i])) return false;
    }
    return true;
}

// The whole frame FE FE E0 `address` FA FD must fit, so an FA among a reply's data is no refusal.
bool is_refusal() {
    static constexpr auto refusal = reply_layout(is(ng_code));
    return reply_matches(refusal);
}

}  // namespace halvern

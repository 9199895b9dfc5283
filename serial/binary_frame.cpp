#include "serial/binary_frame.hpp"

#include <algorithm>

#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "serial/set_command.hpp"
#include "settings/settings.hpp"

namespace halvern {

// The longest request of the suite is 11 bytes; a body that would not fit `command` is cut
// where the buffer ends, as set_command cuts any frame.
void set_request(std::initializer_list<std::uint8_t> body) {
    std::array<std::uint8_t, command.size()> frame{preamble, preamble, address, controller};
    std::size_t length = 4;
    for (const std::uint8_t byte : body) {
        if (length < frame.size()) frame[length++] = byte;
    }
    if (length < frame.size()) frame[length++] = end_byte;
    set_command(std::span<const std::uint8_t>(frame.data(), length));
}

Verdict check_reply(std::span<const Position> layout, Verdict refusal) {
    if (is_refusal()) return refusal;
    return reply_matches(layout) ? Verdict::good : Verdict::bad;
}

Outcome request(std::initializer_list<std::uint8_t> body, std::span<const Position> layout,
                Verdict refusal) {
    set_request(body);
    return exchange([layout, refusal] { return check_reply(layout, refusal); }, layout.size());
}

}  // namespace halvern

// One attempt at an exchange: `command` out, the reply into `response`, every byte under the
// variant's poll limit.
#include <algorithm>

#include "platform/com/com_ports.hpp"
#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/uart/registers.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/retry.hpp"
#include "serial/variant.hpp"
#include "settings/settings.hpp"

namespace halvern {

namespace {

std::uint16_t port(unsigned offset) {
    return static_cast<std::uint16_t>(base + offset);
}

// Polls the line status register until `bit` is set: complete when it is, failed when the poll
// limit is reached, cancelled when ESC was pressed (where the variant watches the keyboard;
// other keys are read and dropped). The same wait serves every byte sent, echoed and received. The
// UART is told the limit, so that it can sleep through a silent line instead of counting on the
// way. The limit, the key watch and the port are taken once: a poll that stores a count could
// be changing them, as far as the compiler knows, and would load them again at every poll.
std::int16_t wait_for(std::uint8_t bit) {
    const std::uint32_t limit = variant->poll_limit;
    const bool watch_keys = variant->esc_cancel;
    const std::uint16_t lsr = port(pc::LSR);
    pc::expect_status_reads(lsr, limit);
    for (std::uint32_t polls = 0; polls < limit; ++polls) {
        if (watch_keys && pc::kbhit() != 0 && pc::getch() == pc::key::esc) {
            return attempt_cancelled;
        }
        if ((pc::inportb(lsr) & bit) != 0) return attempt_complete;
    }
    return attempt_failed;
}

std::int16_t send_command() {
    for (const std::uint8_t byte : command) {
        if (variant->frame == Frame::binary && byte == end_marker) return attempt_complete;
        if (const std::int16_t result = wait_for(pc::LSR_THRE); result != attempt_complete) {
            return result;
        }
        pc::outportb(port(pc::THR), byte);
        if (variant->echo_check) {
            if (const std::int16_t result = wait_for(pc::LSR_DR); result != attempt_complete) {
                return result;
            }
            if (pc::inportb(port(pc::RBR)) != byte) return attempt_failed;
        }
        if (variant->frame == Frame::ascii && byte == carriage_return) return attempt_complete;
    }
    return attempt_complete;
}

std::int16_t receive_reply() {
    const std::uint8_t terminator = variant->frame == Frame::binary ? end_byte : carriage_return;
    pc::expect_received_bytes(port(pc::RBR),
                              static_cast<std::uint32_t>(std::min(reply_length, response.size())));
    for (std::uint8_t& byte : response) {
        if (const std::int16_t result = wait_for(pc::LSR_DR); result != attempt_complete) {
            return result;
        }
        byte = pc::inportb(port(pc::RBR));
        if (byte == terminator) return attempt_complete;
    }
    return attempt_complete;
}

}  // namespace

std::int16_t transmit_command() {
    response.fill(0);
    pc::inportb(port(pc::RBR));  // flush: one byte left from before is not the start of the reply
    if (const std::int16_t result = send_command(); result != attempt_complete) return result;
    return receive_reply();
}

}  // namespace halvern

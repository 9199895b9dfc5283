// The receiver's whole configuration over CI-V: identification, 7F 02, mode, frequency.
#include <array>
#include <cstddef>
#include <initializer_list>

#include "console/console.hpp"
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "serial/identification.hpp"
#include "serial/serial.hpp"
#include "tools/KESTRINE/actions.hpp"

namespace kestrine {

namespace {

using halvern::is;
using halvern::Position;

constexpr std::uint8_t board = 0x7F;
constexpr std::uint8_t remote = 0x02;
constexpr std::uint8_t set_mode = 0x06;
constexpr std::uint8_t set_frequency = 0x05;

constexpr auto identification_reply = halvern::identification_reply<2>("KST");

constexpr std::array<Position, 6> ok_reply{is(halvern::preamble),   is(halvern::preamble),
                                           is(halvern::controller), halvern::is_address(),
                                           is(halvern::ok_code),    is(halvern::end_byte)};

constexpr std::uint8_t packed(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>(high << 4 | low);
}

// FE FE adr E0, the body, FD into `command` (set_command adds the end marker).
void request(std::initializer_list<std::uint8_t> body) {
    std::array<std::uint8_t, 16> frame{halvern::preamble, halvern::preamble, halvern::address,
                                       halvern::controller};
    std::size_t length = 4;
    for (const std::uint8_t byte : body) frame[length++] = byte;
    frame[length++] = halvern::end_byte;
    halvern::set_command(std::span<const std::uint8_t>(frame.data(), length));
}

void remote_control() {
    request({board, remote});
}
void mode_request() {
    request({set_mode, halvern::mode});
}

// Least significant pair first; the 10 Hz and 1 Hz digits are always 0.
void frequency_request() {
    using namespace halvern;
    request({set_frequency, 0x00, packed(freq_1k, freq_100), packed(freq_100k, freq_10k),
             packed(freq_10m, freq_1m), packed(freq_1g, freq_100m)});
}

struct Step {
    void (*fill)();
    std::span<const Position> reply;
};

constexpr std::array<Step, 4> sequence{{{halvern::set_identification, identification_reply},
                                        {remote_control, ok_reply},
                                        {mode_request, ok_reply},
                                        {frequency_request, ok_reply}}};

}  // namespace

std::int16_t configure_receiver() {
    pc::_setcursortype(pc::NOCURSOR);
    pc::textbackground(pc::RED);
    halvern::write_prompt("Configuring Receiver...               ");
    for (const Step& step : sequence) {
        step.fill();
        const auto outcome = halvern::exchange([&step] {
            return halvern::reply_matches(step.reply) ? halvern::Verdict::good
                                                      : halvern::Verdict::bad;
        });
        if (outcome != halvern::Outcome::good) {
            halvern::communication_error();
            return 1;
        }
    }
    return 0;
}

}  // namespace kestrine

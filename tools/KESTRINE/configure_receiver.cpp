// The receiver's whole configuration over CI-V: identification, 7F 02, mode, frequency.
#include <array>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "serial/binary_frame.hpp"
#include "serial/identification.hpp"
#include "serial/packed_decimal.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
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

void remote_control() {
    halvern::set_request({board, remote});
}
void mode_request() {
    halvern::set_request({set_mode, halvern::mode});
}

// Least significant pair first; the 10 Hz and 1 Hz digits are always 0.
void frequency_request() {
    using namespace halvern;
    set_request({set_frequency, 0x00, packed(freq_1k, freq_100), packed(freq_100k, freq_10k),
                 packed(freq_10m, freq_1m), packed(freq_1g, freq_100m)});
}

struct Step {
    void (*fill)();
    std::span<const Position> reply;
};

constexpr std::array<Step, 4> sequence{{{halvern::set_identification, identification_reply},
                                        {remote_control, halvern::ok_reply},
                                        {mode_request, halvern::ok_reply},
                                        {frequency_request, halvern::ok_reply}}};

}  // namespace

halvern::Ending configure() {
    for (const Step& step : sequence) {
        step.fill();
        const auto outcome = halvern::exchange([&step] { return halvern::check_reply(step.reply); },
                                               step.reply.size());
        if (outcome != halvern::Outcome::good) return halvern::Ending::unanswered;
    }
    return halvern::Ending::complete;
}

std::int16_t configure_receiver() {
    pc::_setcursortype(pc::NOCURSOR);
    pc::textbackground(pc::RED);
    halvern::write_prompt("Configuring Receiver...               ");
    if (configure() == halvern::Ending::complete) return 0;
    halvern::communication_error();
    return 1;
}

halvern::Ending tune(std::uint8_t new_mode, const FrequencyDigits& digits,
                     halvern::Ending (*send)()) {
    const std::uint8_t old_mode = halvern::mode;
    const FrequencyDigits old_digits = halvern::frequency_digits();
    halvern::mode = new_mode;
    halvern::set_frequency_digits(digits);
    const halvern::Ending ending = send();
    if (ending != halvern::Ending::complete) {
        halvern::mode = old_mode;
        halvern::set_frequency_digits(old_digits);
    }
    return ending;
}

halvern::Ending configure_on_screen() {
    return configure_receiver() == 0 ? halvern::Ending::complete : halvern::Ending::unanswered;
}

}  // namespace kestrine

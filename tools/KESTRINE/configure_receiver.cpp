// The receiver's whole configuration over CI-V: identification, 7F 02, mode, frequency.
#include <array>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "serial/binary_frame.hpp"
#include "serial/command_codes.hpp"
#include "serial/frequency_bytes.hpp"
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

// Configures the receiver by sending four requests in a fixed order, each of which must get its
// expected reply before the next goes out. A table pairs the function that fills the shared
// request with that reply, and configure() walks it. The mode and frequency requests read the
// global settings when they are filled, so tune() stores new values before it calls send().
constexpr auto identification_reply = halvern::identification_reply<2>("KST");

void remote_control() {
    halvern::set_request({halvern::extended_command, halvern::remote_control_sub});
}
void mode_request() {
    halvern::set_request({halvern::set_mode_command, halvern::mode});
}

// The digits, 1 GHz down to 100 Hz: the 10 Hz and 1 Hz digits are always 0.
void frequency_request() {
    // The sum counts units of 100 Hz until the last step: digits 0,4,4,5,0,1,2,5 give 4450125, and
    // times 100 that is 445012500 Hz.
    std::uint64_t hz = 0;
    for (const std::uint8_t digit : halvern::frequency_digits()) hz = hz * 10 + digit;
    const auto f = halvern::frequency_bytes(hz * 100);
    halvern::set_request({halvern::set_frequency_command, f[0], f[1], f[2], f[3], f[4]});
}

struct Step {
    void (*fill)();
    // A view, not a copy: the reply layouts must outlive the table.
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
        // The first failure ends the sequence, so a mode request without its acknowledgement means
        // no frequency is sent.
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
    // Any ending but complete restores both mode and digits, so the settings never keep half of a
    // failed change.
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

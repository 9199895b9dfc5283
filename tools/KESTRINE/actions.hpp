// KESTRINE's own actions, called from its main menu, and the work they share with the
// command line (shell/ending.hpp).
//
// Interface summary:
//   select_mode()         the mode dialog (key "4"), then the receiver's configuration
//   select_frequency()    the frequency dialog (key "5"), then the receiver's configuration
//   configure()           identification, 7F 02, mode and frequency to the board, three attempts
//                         each; complete when all four were acknowledged, else unanswered
//   configure_receiver()  configure() on the screen: its progress on the dialog box's prompt
//                         line, COMMUNICATION ERROR when it failed; 0 when acknowledged, else 1
//   configure_on_screen() the same as an Ending
//   tune(mode, digits, send)   the mode and frequency digits set, then send(); the old ones
//                         back when it did not complete. Both dialogs and the command line's
//                         --mode and --frequency end in it.
//   take_mode(text), take_frequency(text)   the command line's --mode and --frequency kept for
//                         set_mode() and set_frequency(); false for what the dialog refuses
//   set_mode(), set_frequency()   tune() with the value kept, without a screen
//   receiver_summary()    "receiver set to AM 445.01250 MHz", from the settings as they are
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/settings.hpp"
#include "shell/ending.hpp"

namespace kestrine {

using halvern::FrequencyDigits;

std::int16_t select_mode();
std::int16_t select_frequency();
halvern::Ending configure();
std::int16_t configure_receiver();
halvern::Ending configure_on_screen();
halvern::Ending tune(std::uint8_t new_mode, const FrequencyDigits& digits,
                     halvern::Ending (*send)());

constexpr std::string_view frequency_allowed =
    "25 to 519.9999 and 760 to 1299.9999 MHz on 5 or 12.5 kHz steps, as the frequency "
    "dialog takes them (9 characters at most: 445.0125)";
bool take_mode(std::string_view text);
bool take_frequency(std::string_view text);
halvern::Done set_mode();
halvern::Done set_frequency();
std::string_view receiver_summary();

}  // namespace kestrine

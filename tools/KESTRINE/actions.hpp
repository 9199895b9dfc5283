// KESTRINE's own actions, called from its main menu.
//
// Interface summary:
//   select_mode()         the mode dialog (key "4"), then the receiver's configuration
//   select_frequency()    the frequency dialog (key "5"), then the receiver's configuration
//   configure_receiver()  identification, 7F 02, mode and frequency to the board, three attempts
//                         each; 0 when all four were acknowledged, 1 after COMMUNICATION ERROR.
//                         Expects the dialog box on the screen (its prompt line shows progress).
#pragma once

#include <cstdint>

namespace kestrine {

std::int16_t select_mode();
std::int16_t configure_receiver();
std::int16_t select_frequency();

}  // namespace kestrine

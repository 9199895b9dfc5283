// KESTRINE's own actions, called from its main menu.
#pragma once

#include <cstdint>

namespace kestrine {

std::int16_t select_mode();
std::int16_t configure_receiver();
std::int16_t select_frequency();

}  // namespace kestrine

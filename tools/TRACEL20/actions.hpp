// TRACEL20's own actions, called from its main menu.
#pragma once

#include <cstdint>

namespace tracel20 {

std::int16_t download_data();
std::int16_t log_data();

}  // namespace tracel20

// MARDOCK's own actions, called from its main menu.
#pragma once

#include <cstdint>

namespace mardock {

std::int16_t download_data();

}  // namespace mardock

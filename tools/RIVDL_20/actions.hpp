// RIVDL_20's own actions, called from its main menu.
#pragma once

#include <cstdint>

namespace rivdl_20 {

std::int16_t download_data();

}  // namespace rivdl_20

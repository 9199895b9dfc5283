// The UART's programming at the start of every action.
//
// Interface summary:
//   initialize_port()   programs the UART at `base` (register writes in the driver's fixed order)
#pragma once

#include <cstdint>

namespace halvern {

std::int16_t initialize_port();

}  // namespace halvern

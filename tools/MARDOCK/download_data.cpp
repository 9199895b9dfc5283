#include "tools/MARDOCK/actions.hpp"

namespace mardock {

// Not built yet: the main loop only redraws.
std::int16_t download_data() { return 0; }

}  // namespace mardock

#include "tools/RIVDL_20/actions.hpp"

namespace rivdl_20 {

// Not built yet: the main loop only redraws.
std::int16_t download_data() { return 0; }

}  // namespace rivdl_20

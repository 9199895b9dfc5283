#include "tools/TRACEL20/actions.hpp"

namespace tracel20 {

// Not built yet: the main loop only redraws.
std::int16_t download_data() { return 0; }

}  // namespace tracel20

#include "tools/KESTRINE/actions.hpp"

namespace kestrine {

// Not built yet: the main loop only redraws.
std::int16_t select_frequency() { return 0; }

}  // namespace kestrine

// The header bar on row 1.
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_header() {
    write_bar(1, profile->header);
    return 0;
}

}  // namespace halvern

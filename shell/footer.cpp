// The footer line on row 25, shown over the status bar while a tool works on its own (logging).
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_footer() {
    write_bar(25, profile->footer);
    return 0;
}

}  // namespace halvern

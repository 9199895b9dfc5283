// The header bar on row 1.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_header() {
    pc::window(1, 1, 80, 1);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::RED);
    pc::clrscr();
    write_text({centred, 1, profile->header}, pc::YELLOW, 80);
    return 0;
}

}  // namespace halvern

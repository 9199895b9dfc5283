// The footer line on row 25, shown over the status bar while a tool works on its own (logging).
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_footer() {
    pc::window(1, 25, 80, 25);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::RED);
    pc::clrscr();
    write_text({centred, 1, profile->footer}, pc::YELLOW, 80);
    return 0;
}

}  // namespace halvern

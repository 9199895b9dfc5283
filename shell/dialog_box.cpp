// The shadowed dialog box every dialog of the program is shown in.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_dialog() {
    pc::window(23, 8, 62, 20);
    pc::textbackground(pc::BLACK);
    pc::clrscr();
    pc::window(21, 7, 60, 19);
    pc::textbackground(pc::RED);
    pc::clrscr();
    return 0;
}

}  // namespace halvern

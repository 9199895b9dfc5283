// The menu area: "MAIN MENU:", the profile's entries in key order, "ENTER SELECTION:".
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t display_menu() {
    pc::window(1, 2, 80, 23);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLUE);
    pc::clrscr();
    int row = profile->menu_row;
    write_at(25, row, pc::YELLOW, "MAIN MENU:");
    row += 2;
    for (const MenuEntry& entry : profile->menu) write_at(30, row++, pc::YELLOW, entry.text);
    write_at(25, row + 1, pc::YELLOW, "ENTER SELECTION:");
    return 0;
}

}  // namespace halvern

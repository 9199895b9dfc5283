// The program: start-up, the main loop, the exit; and how a tool starts it in the terminal.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "platform/terminal/terminal.hpp"
#include "serial/initialize_port.hpp"
#include "shell/command_line.hpp"
#include "shell/shell.hpp"

namespace halvern {

namespace {

// One round of the main loop; true when the exit confirmation said yes.
bool main_menu_round() {
    display_header();
    pc::_setcursortype(pc::NOCURSOR);  // a dialog may have shown it
    display_menu();
    display_status();
    const int input_char = pc::getch();
    const auto count = static_cast<int>(profile->menu.size());
    if (input_char < '1' || input_char >= '1' + count) return false;
    const MenuEntry& entry = profile->menu[static_cast<std::size_t>(input_char - '1')];
    const std::int16_t result = entry.action();
    return entry.exits && result == 1;
}

}  // namespace

std::int16_t main() {
    set_defaults();
    pc::textmode(pc::C80);
    pc::_setcursortype(pc::NOCURSOR);
    initialize_port();
    display_title();
    pc::getch();

    while (!main_menu_round()) {
    }

    pc::window(1, 1, 80, 25);
    pc::textmode(pc::LASTMODE);
    pc::textcolor(pc::LIGHTGRAY);
    pc::textbackground(pc::BLACK);
    pc::_setcursortype(pc::NORMALCURSOR);
    pc::clrscr();
    return 0;
}

int start(const Profile& p, int argc, char** argv) {
    if (const int answered = answer_command_line(p, argc, argv); answered >= 0) return answered;
    use_profile(p);
    return pc::run_in_terminal(main);
}

}  // namespace halvern

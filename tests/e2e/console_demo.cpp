// A small program drawn with the console calls, for the terminal's end-to-end test.
//
// It draws a header bar (yellow on red), a blue area with a white text and a status row, then
// shows the DOS codes of every key: "l" reads a line with cgets, "b" beeps, "q" ends with the
// exit sequence of the tools (an empty light grey screen, normal cursor) and a report at exit.
#include <cstdint>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "platform/exit_reports.hpp"
#include "platform/speaker/speaker.hpp"
#include "platform/terminal/terminal.hpp"

namespace {

void draw() {
    pc::window(1, 1, 80, 1);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::RED);
    pc::clrscr();
    pc::gotoxy(9, 1);
    pc::cputs("HALVERN console demo");
    pc::window(1, 2, 80, 23);
    pc::textcolor(pc::WHITE);
    pc::textbackground(pc::BLUE);
    pc::clrscr();
    pc::gotoxy(30, 8);
    pc::cprintf("White on blue %d", 42);
    pc::window(1, 24, 80, 25);
    pc::textbackground(pc::BLACK);
    pc::textcolor(pc::LIGHTGRAY);
    pc::clrscr();
    pc::cputs("q quits, l reads a line, b beeps");
}

void show_codes(int first, int second) {
    pc::window(1, 2, 80, 23);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLUE);
    pc::gotoxy(30, 10);
    pc::cprintf("Key: %3d %3d ", first, second);
}

void read_line() {
    char input[14] = {10};
    pc::window(3, 16, 78, 16);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLACK);
    pc::clrscr();
    pc::_setcursortype(pc::NORMALCURSOR);
    const char* line = pc::cgets(input);
    pc::_setcursortype(pc::NOCURSOR);
    pc::window(1, 2, 80, 23);
    pc::textbackground(pc::BLUE);
    pc::gotoxy(30, 12);
    pc::cprintf("Line: [%s] %d", line, input[1]);
}

std::int16_t demo() {
    pc::textmode(pc::C80);
    pc::_setcursortype(pc::NOCURSOR);
    draw();
    for (;;) {
        const int key = pc::getch();
        if (key == 'q') break;
        if (key == 'l') {
            read_line();
        } else if (key == 'b') {
            pc::sound(1000);
            pc::delay(100);
            pc::nosound();
        }
        show_codes(key, key == 0 ? pc::getch() : -1);
    }
    pc::window(1, 1, 80, 25);
    pc::textmode(pc::LASTMODE);
    pc::textcolor(pc::LIGHTGRAY);
    pc::textbackground(pc::BLACK);
    pc::_setcursortype(pc::NORMALCURSOR);
    pc::clrscr();
    pc::report_at_exit("console-demo: ended normally");
    return 0;
}

}  // namespace

int main() {
    return pc::run_in_terminal(demo);
}

// The conio-style console calls the programs make, on the screen model.
//
// Interface summary:
//   textmode(mode)                 selects 80x25 colour text (C80, or LASTMODE for the current
//   one);
//                                  resets the window to the whole screen and the colours
//   window(l, t, r, b)             current text window, screen coordinates, 1-based
//   clrscr()                       fills the window with blanks in the current colours, cursor home
//   gotoxy(x, y), wherex, wherey   cursor, window-relative, 1-based
//   textcolor(c), textbackground(c)
//   cprintf(fmt, ...), cputs(s)    write at the cursor; wrap at the window's right edge, scroll
//                                  the window at its bottom; "\n" one row down (no return),
//                                  "\r" to column 1, "\b" one column back within the
//                                  window, "\a" paints nothing
//   _setcursortype(NOCURSOR | SOLIDCURSOR | NORMALCURSOR)
//   getch()                        waits for one key code, no echo (DOS codes, see keys.hpp)
//   kbhit()                        non-zero when a key code waits; never waits
//   cgets(buf)                     edited line input: buf[0] the maximum count, at most
//                                  buf[0] - 1 characters; buf[1] gets the count typed, the text
//                                  follows from buf[2], NUL-terminated; returns buf + 2
//
// Keys come from the front end in frontend.hpp (terminal or test script).
#pragma once

#include "platform/console/frontend.hpp"

namespace pc {

constexpr int LASTMODE = -1;
constexpr int C80 = 3;

constexpr int NOCURSOR = 0;
constexpr int SOLIDCURSOR = 1;
constexpr int NORMALCURSOR = 2;

void textmode(int mode);
void window(int left, int top, int right, int bottom);
void clrscr();
void gotoxy(int x, int y);
int wherex();
int wherey();
void textcolor(int colour);
void textbackground(int colour);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
void _setcursortype(int type);  // NOLINT(bugprone-reserved-identifier): the console's own name
int getch();
// A status loop asks at every poll: most looks are a load and a decrement, with no call.
inline int kbhit() {
    Frontend& f = frontend();
    if (f.quiet_looks > 0) {
        --f.quiet_looks;
        return 0;
    }
    return f.key_waiting() ? 1 : 0;
}
char* cgets(char* buffer);

}  // namespace pc

// ncurses with its wide-character calls, for the terminal front end only.
//
// The rest of the platform never includes this: curses defines macros (getch, clear, move...)
// that would collide with the console's own names.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1  // cchar_t and mvadd_wch, for the PC's character set
#endif
#include <curses.h>

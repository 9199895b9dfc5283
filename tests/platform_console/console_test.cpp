/*
 * Drives the text console through its calls and checks the outcome in the screen model behind
 * them. Calls such as gotoxy take positions relative to the current window, while text(), attr()
 * and screen().at() read absolute cells, so an expected cell is the window's origin plus the
 * argument minus one. Window, attribute and cursor carry over from call to call within a test, so
 * the order of the calls is part of each case.
 */
#include <functional>
#include <string>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "platform_console/console_fixture.hpp"

using namespace pc;

TEST_F(ConsoleTest, PositionsAreRelativeToTheWindow) {
    window(21, 7, 60, 19);
    // Column 21 + 3 - 1 = 23 and row 7 + 6 - 1 = 12 is the absolute cell read below.
    gotoxy(3, 6);
    cputs("Hi");
    EXPECT_EQ(text(23, 12, 2), "Hi") << screen().dump();
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 6);
    gotoxy(40, 13);  // the window's bottom-right cell
    EXPECT_EQ(screen().cursor_column, 60);
    EXPECT_EQ(screen().cursor_row, 19);
}

TEST_F(ConsoleTest, GotoxyOutsideTheWindowIsIgnored) {
    window(21, 7, 60, 19);
    gotoxy(5, 4);
    // The window is 40 columns by 13 rows, so 41 and 14 are one step too far, and (80, 25) exists
    // on the screen but not in the window. Starting from (5, 4) also shows up a position clamped
    // to an edge.
    const struct { int x, y; } outside[] = {{0, 1}, {1, 0}, {41, 1}, {1, 14}, {-3, 5}, {80, 25}};
    for (const auto& p : outside) {
        gotoxy(p.x, p.y);
        EXPECT_EQ(wherex(), 5) << p.x << "," << p.y;
        EXPECT_EQ(wherey(), 4) << p.x << "," << p.y;
    }
}

TEST_F(ConsoleTest, WindowWithInvalidCoordinatesIsIgnored) {
    window(10, 5, 30, 9);
    const Window kept = screen().window;
    // Each entry breaks one rule: left or top below 1, right above 80, bottom above 25, left past
    // right, top past bottom.
    const struct {
        int l, t, r, b;
    } invalid[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                   {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 5, 80, 4}};
    for (const auto& w : invalid) {
        window(w.l, w.t, w.r, w.b);
        EXPECT_EQ(screen().window, kept) << w.l << "," << w.t << "," << w.r << "," << w.b;
    }
    window(7, 7, 7, 7);  // one cell is a window
    EXPECT_EQ(screen().window, (Window{7, 7, 7, 7}));
}

TEST_F(ConsoleTest, WindowHomesTheCursor) {
    gotoxy(50, 20);
    window(1, 24, 80, 25);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    // Relative row 1 of a window that begins on row 24 is absolute row 24.
    EXPECT_EQ(screen().cursor_row, 24);
}

TEST_F(ConsoleTest, ClrscrFillsOnlyTheWindowInTheCurrentColoursAndHomesTheCursor) {
    // These thirty cells lie on row 1, above the window set next, and must survive its clearing.
    cputs("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
    window(23, 8, 62, 20);
    textcolor(YELLOW);
    textbackground(RED);
    gotoxy(4, 4);
    clrscr();
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool inside = c >= 23 && c <= 62 && r >= 8 && r <= 20;
            // An attribute holds the background in its high four bits and the foreground in the
            // low four.
            const Cell expected = inside ? Cell{' ', RED << 4 | YELLOW}
                                         : Cell{r == 1 && c <= 30 ? 'X' : ' ', LIGHTGRAY};
            // ASSERT stops at the first wrong cell; EXPECT could print a full dump for each of the
            // 2000.
            ASSERT_EQ(screen().at(c, r), expected) << c << "," << r << "\n" << screen().dump();
        }
    }
}

TEST_F(ConsoleTest, WritingPaintsOnlyItsOwnCells) {
    window(21, 7, 60, 19);
    textbackground(RED);
    clrscr();
    textcolor(YELLOW);
    textbackground(BLACK);
    // Absolute column 21 + 15 - 1 = 35; the twelve characters, blanks included, end at column 46.
    gotoxy(15, 2);
    cprintf(" FILE ERROR ");
    EXPECT_EQ(text(35, 8, 12), " FILE ERROR ");
    for (int c = 21; c <= 60; ++c) {
        const bool title = c >= 35 && c <= 46;
        // The rest of the row keeps light grey on red, the colours in force when clrscr ran.
        EXPECT_EQ(attr(c, 8), title ? (BLACK << 4 | YELLOW) : (RED << 4 | LIGHTGRAY)) << c;
    }
    EXPECT_EQ(attr(21, 9), RED << 4 | LIGHTGRAY);
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowsRightEdge) {
    window(11, 3, 20, 5);
    // Column 8 of a ten-column window leaves room for three characters, so "de" continues at the
    // left edge of the next row.
    gotoxy(8, 1);
    cputs("abcde");
    EXPECT_EQ(text(18, 3, 3), "abc");
    EXPECT_EQ(text(11, 4, 2), "de");
    EXPECT_EQ(text(21, 3, 2), "  ") << "nothing is written beyond the right edge";
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
}

TEST_F(ConsoleTest, WindowScrollsUpAtItsBottom) {
    cputs("outside");
    window(5, 2, 9, 4);
    cputs("11111222223333");  // fills the window but its last cell
    // Changed only now, so that blue marks just the last character and the row that scrolling
    // brings in.
    textbackground(BLUE);
    // The scroll comes with the fifteenth character itself, not with a later one: the cursor is
    // already at column 1 of the blank bottom row.
    cputs("3");  // the last cell: wrapping from it scrolls
    EXPECT_EQ(text(5, 2, 5), "22222") << screen().dump();
    EXPECT_EQ(text(5, 3, 5), "33333");
    EXPECT_EQ(text(5, 4, 5), "     ");
    EXPECT_EQ(attr(5, 4), BLUE << 4 | LIGHTGRAY) << "the new row takes the current colours";
    EXPECT_EQ(attr(9, 3), BLUE << 4 | LIGHTGRAY) << "the written cell moved up with its colours";
    EXPECT_EQ(attr(8, 3), LIGHTGRAY);
    EXPECT_EQ(text(1, 1, 7), "outside");
    EXPECT_EQ(text(4, 2, 1) + text(10, 2, 1), "  ") << "cells beside the window stay";
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 3);
}

TEST_F(ConsoleTest, LineFeedMovesDownWithoutReturningAndScrollsAtTheBottom) {
    window(1, 1, 80, 3);
    gotoxy(4, 2);
    // After "ab" the cursor is at column 6, and the line feed keeps it there for "cd".
    cputs("ab\ncd");
    EXPECT_EQ(text(4, 2, 2), "ab");
    EXPECT_EQ(text(6, 3, 2), "cd");
    cputs("\n");  // on the bottom row: the window scrolls, the column stays
    EXPECT_EQ(text(4, 1, 2), "ab");
    EXPECT_EQ(text(6, 2, 2), "cd");
    EXPECT_EQ(wherex(), 8);
    EXPECT_EQ(wherey(), 3);
    cputs("\rX");
    EXPECT_EQ(text(1, 3, 1), "X");
    // The first backspace stays at column 1, "ab" covers the X, the second goes back to column 2
    // and "c" replaces the "b".
    cputs("\r\bab\bc\a");  // back, but not past the left edge; the bell paints nothing
    EXPECT_EQ(text(1, 3, 3), "ac ");
    EXPECT_EQ(wherex(), 3);
}

// A scrolling log area written line by line with "\n\r": once full, the newest line sits on
// the second-lowest row, the bottom row stays blank and the oldest lines have scrolled out.
TEST_F(ConsoleTest, LogAreaKeepsTheNewestLinesAboveABlankBottomRow) {
    window(1, 3, 80, 23);
    for (int line = 1; line <= 21; ++line) cprintf("line %02d\n\r", line);
    EXPECT_EQ(text(1, 3, 7), "line 02") << screen().dump();
    EXPECT_EQ(text(1, 22, 7), "line 21");
    EXPECT_EQ(text(1, 23, 7), "       ");
    EXPECT_EQ(wherey(), 21);
}

TEST_F(ConsoleTest, CprintfFormatsAndReturnsTheCount) {
    gotoxy(1, 5);
    textcolor(WHITE);
    EXPECT_EQ(cprintf("%04d|%s|%c", 7, "x", 'z'), 8);
    EXPECT_EQ(text(1, 5, 8), "0007|x|z");
    EXPECT_EQ(attr(8, 5), WHITE);
    const std::string long_text(300, 'L');
    window(1, 10, 80, 25);
    // At 80 columns, 300 characters fill rows 10 to 12 and put the last 60 on row 13.
    EXPECT_EQ(cprintf("%s", long_text.c_str()), 300);
    EXPECT_EQ(text(1, 13, 60), std::string(60, 'L'));
    EXPECT_EQ(text(61, 13, 1), " ");
}

TEST_F(ConsoleTest, ColoursMakeTheAttribute) {
    textcolor(YELLOW);
    textbackground(RED);
    // Red is 4 and yellow 14, giving 0x4E; each colour call replaces its own half and keeps the
    // other.
    EXPECT_EQ(screen().attribute, 0x4E);
    textcolor(WHITE);
    EXPECT_EQ(screen().attribute, 0x4F);
    textbackground(BLUE);
    EXPECT_EQ(screen().attribute, 0x1F);
}

TEST_F(ConsoleTest, CursorShape) {
    const struct {
        int type;
        Cursor shape;
    } cases[] = {
        {NOCURSOR, Cursor::hidden}, {SOLIDCURSOR, Cursor::solid}, {NORMALCURSOR, Cursor::normal}};
    for (const auto& c : cases) {
        _setcursortype(c.type);
        EXPECT_EQ(screen().cursor, c.shape) << c.type;
    }
    // Starting from hidden tells an ignored value from one that falls back to the normal cursor.
    _setcursortype(NOCURSOR);
    _setcursortype(7);  // not a shape: ignored
    EXPECT_EQ(screen().cursor, Cursor::hidden);
}

TEST_F(ConsoleTest, TextmodeResetsWindowAndColoursButKeepsTheCells) {
    for (int mode : {C80, LASTMODE}) {
        window(21, 7, 60, 19);
        textcolor(YELLOW);
        textbackground(RED);
        cputs("kept");
        textmode(mode);
        EXPECT_EQ(screen().window, Window{}) << mode;
        EXPECT_EQ(screen().attribute, LIGHTGRAY) << mode;
        EXPECT_EQ(screen().mode, 3) << mode;
        EXPECT_EQ(text(21, 7, 4), "kept") << mode;
        // Clearing proves that the reset attribute is the one used for filling, and removes the
        // text so that the second round must find its own.
        clrscr();
        EXPECT_EQ(attr(21, 7), LIGHTGRAY) << mode;
    }
}

TEST_F(ConsoleTest, EveryChangeCountsAsANewGeneration) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"textmode", [] { textmode(LASTMODE); }},
        {"window", [] { window(2, 2, 10, 10); }},
        {"clrscr", [] { clrscr(); }},
        {"gotoxy", [] { gotoxy(3, 3); }},
        {"textcolor", [] { textcolor(YELLOW); }},
        {"textbackground", [] { textbackground(BLUE); }},
        {"cprintf", [] { cprintf("%d", 1); }},
        {"cputs", [] { cputs("x"); }},
        {"_setcursortype", [] { _setcursortype(NOCURSOR); }},
    };
    for (const auto& [name, change] : changes) {
        // Taken anew for each change, since the changes build on one another; the count must grow,
        // by whatever step.
        const auto before = screen().generation;
        change();
        EXPECT_GT(screen().generation, before) << name;
    }
}

TEST_F(ConsoleTest, DumpShowsCharactersAndColours) {
    window(1, 2, 80, 2);
    textcolor(YELLOW);
    textbackground(RED);
    cputs("Hi");
    const std::string dump = screen().dump();
    EXPECT_NE(dump.find(" 2 |Hi   "), std::string::npos) << dump;
    // The colour part of the dump gives two hex digits per cell: 4E for each letter, then 07 for
    // untouched cells.
    EXPECT_NE(dump.find(" 2 4E4E0707"), std::string::npos) << dump;
}

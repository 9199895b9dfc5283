// The conio-style output and key calls on the one screen model.
#include "platform/console/console.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/console/frontend.hpp"
#include "platform/console/screen.hpp"
#include "platform/keys_idle.hpp"

namespace pc {
namespace {

void blank_row(Screen& s, int row) {
    for (int c = s.window.left; c <= s.window.right; ++c) s.at(c, row) = Cell{' ', s.attribute};
}

// The window's rows move up by one; its bottom row becomes blank in the current colours.
void scroll_window(Screen& s) {
    for (int r = s.window.top; r < s.window.bottom; ++r) {
        for (int c = s.window.left; c <= s.window.right; ++c) s.at(c, r) = s.at(c, r + 1);
    }
    blank_row(s, s.window.bottom);
}

void line_feed(Screen& s) {
    if (s.cursor_row < s.window.bottom) {
        ++s.cursor_row;
    } else {
        scroll_window(s);
    }
}

void put(Screen& s, char ch) {
    switch (ch) {
        case '\n':
            line_feed(s);
            return;
        case '\r':
            s.cursor_column = s.window.left;
            return;
        case '\b':
            if (s.cursor_column > s.window.left) --s.cursor_column;
            return;
        case '\a':
            return;  // the bell paints nothing
        default:
            break;
    }
    s.at(s.cursor_column, s.cursor_row) = Cell{ch, s.attribute};
    if (++s.cursor_column > s.window.right) {
        s.cursor_column = s.window.left;
        line_feed(s);
    }
}

void write(std::string_view text) {
    Screen& s = screen();
    for (char ch : text) put(s, ch);
    ++s.generation;
}

}  // namespace

void textmode(int /*mode*/) {
    // The model has one mode, 80x25 colour text: C80 selects it and LASTMODE keeps it. Either
    // way the console starts over with the whole screen and light grey on black.
    Screen& s = screen();
    s.mode = C80;
    s.window = Window{};
    s.attribute = LIGHTGRAY;
    ++s.generation;
}

void window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > Screen::columns || bottom > Screen::rows || left > right ||
        top > bottom) {
        return;
    }
    Screen& s = screen();
    s.window = Window{left, top, right, bottom};
    s.cursor_column = left;
    s.cursor_row = top;
    ++s.generation;
}

void clrscr() {
    Screen& s = screen();
    for (int r = s.window.top; r <= s.window.bottom; ++r) blank_row(s, r);
    s.cursor_column = s.window.left;
    s.cursor_row = s.window.top;
    ++s.generation;
}

void gotoxy(int x, int y) {
    Screen& s = screen();
    if (x < 1 || y < 1 || x > s.window.width() || y > s.window.height()) return;
    s.cursor_column = s.window.left + x - 1;
    s.cursor_row = s.window.top + y - 1;
    ++s.generation;
}

int wherex() {
    return screen().cursor_column - screen().window.left + 1;
}
int wherey() {
    return screen().cursor_row - screen().window.top + 1;
}

void textcolor(int colour) {
    Screen& s = screen();
    s.attribute = static_cast<std::uint8_t>((s.attribute & 0xF0) | (colour & 0x0F));
    ++s.generation;
}

void textbackground(int colour) {
    Screen& s = screen();
    s.attribute = static_cast<std::uint8_t>((s.attribute & 0x0F) | ((colour & 0x0F) << 4));
    ++s.generation;
}

int cprintf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length <= 0) {
        va_end(again);
        return length;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    write(text);
    return length;
}

int cputs(const char* text) {
    const std::string_view view(text);
    write(view);
    return view.empty() ? 0 : static_cast<unsigned char>(view.back());
}

void _setcursortype(int type) {
    Screen& s = screen();
    switch (type) {
        case NOCURSOR:
            s.cursor = Cursor::hidden;
            break;
        case SOLIDCURSOR:
            s.cursor = Cursor::solid;
            break;
        case NORMALCURSOR:
            s.cursor = Cursor::normal;
            break;
        default:
            return;
    }
    ++s.generation;
}

// A wait for a key is where the program stops using its ports: one that lasts lets them go.
int getch() {
    const KeyWait wait;
    return frontend().next_key();
}

}  // namespace pc

// The edited line input: echo at the cursor, Backspace and Left erase, Enter ends.
#include <cstdint>

#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/screen.hpp"

namespace pc {
namespace {

void echo(char ch) {
    const char text[2] = {ch, '\0'};
    cputs(text);
}

// Steps the cursor back over the last echoed character (to the row above when the echo had
// wrapped) and blanks that cell in the current colours.
void erase_echo() {
    Screen& s = screen();
    if (s.cursor_column > s.window.left) {
        --s.cursor_column;
    } else if (s.cursor_row > s.window.top) {
        s.cursor_column = s.window.right;
        --s.cursor_row;
    }
    s.at(s.cursor_column, s.cursor_row) = Cell{' ', s.attribute};
    ++s.generation;
}

}  // namespace

char* cgets(char* buffer) {
    const int maximum = static_cast<unsigned char>(buffer[0]);
    const int limit = maximum > 0 ? maximum - 1 : 0;
    char* const text = buffer + 2;
    int count = 0;
    for (;;) {
        int code = getch();
        if (code == 0) {
            // An extended key: only Left means something here, as an erase.
            if (getch() != scan::left) continue;
            code = key::backspace;
        }
        if (code == key::enter) break;
        if (code == key::backspace) {
            if (count > 0) {
                --count;
                erase_echo();
            }
            continue;
        }
        if (count < limit) {
            text[count++] = static_cast<char>(code);
            echo(static_cast<char>(code));
        }
    }
    text[count] = '\0';
    buffer[1] = static_cast<char>(count);
    return text;
}

}  // namespace pc

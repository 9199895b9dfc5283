#include "platform/console/screen.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/hex_digits.hpp"

namespace pc {

std::string Screen::text(int column, int row, int length) const {
    std::string out;
    if (row < 1 || row > rows || column < 1 || column > columns) return out;
    const int last = std::min(columns, column + length - 1);
    for (int c = column; c <= last; ++c) out += at(c, row).ch;
    return out;
}

namespace {

// A row number right-aligned in two columns.
std::string row_label(int row) {
    std::string label = std::to_string(row);
    if (label.size() < 2) label.insert(label.begin(), ' ');
    return label;
}

}  // namespace

// Characters first (control characters shown as '.'), then the attributes, one row per line,
// each row numbered, so a failing test's message shows at a glance where a screen differs.
std::string Screen::dump() const {
    std::string out = "characters:\n";
    for (int r = 1; r <= rows; ++r) {
        out += row_label(r);
        out += " |";
        for (int c = 1; c <= columns; ++c) {
            const auto ch = static_cast<unsigned char>(at(c, r).ch);
            out += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.';
        }
        out += "|\n";
    }
    out += "attributes (background, foreground):\n";
    for (int r = 1; r <= rows; ++r) {
        out += row_label(r);
        out += ' ';
        for (int c = 1; c <= columns; ++c) {
            out += hex_digit(static_cast<unsigned>(at(c, r).background()));
            out += hex_digit(static_cast<unsigned>(at(c, r).foreground()));
        }
        out += "\n";
    }
    char state[96];
    std::snprintf(state, sizeof state, "window %d,%d,%d,%d  cursor %d,%d  attribute %c%c\n",
                  window.left, window.top, window.right, window.bottom, cursor_column, cursor_row,
                  hex_digit(attribute >> 4u), hex_digit(attribute));
    out += state;
    return out;
}

Screen& screen() {
    static Screen the_screen;
    return the_screen;
}

}  // namespace pc

#include "platform/console/screen.hpp"

#include <algorithm>

namespace pc {

std::string Screen::text(int column, int row, int length) const {
    std::string out;
    if (row < 1 || row > rows || column < 1 || column > columns) return out;
    const int last = std::min(columns, column + length - 1);
    for (int c = column; c <= last; ++c) out += at(c, row).ch;
    return out;
}

// Characters first (control characters shown as '.'), then the attributes, one row per line,
// each row numbered, so a failing test's message shows at a glance where a screen differs.
std::string Screen::dump() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "characters:\n";
    for (int r = 1; r <= rows; ++r) {
        out += (r < 10 ? " " : "") + std::to_string(r) + " |";
        for (int c = 1; c <= columns; ++c) {
            const auto ch = static_cast<unsigned char>(at(c, r).ch);
            out += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.';
        }
        out += "|\n";
    }
    out += "attributes (background, foreground):\n";
    for (int r = 1; r <= rows; ++r) {
        out += (r < 10 ? " " : "") + std::to_string(r) + " ";
        for (int c = 1; c <= columns; ++c) {
            out += hex[at(c, r).background()];
            out += hex[at(c, r).foreground()];
        }
        out += "\n";
    }
    out += "window " + std::to_string(window.left) + "," + std::to_string(window.top) + "," +
           std::to_string(window.right) + "," + std::to_string(window.bottom) + "  cursor " +
           std::to_string(cursor_column) + "," + std::to_string(cursor_row) + "  attribute " +
           hex[attribute >> 4] + hex[attribute & 0x0F] + "\n";
    return out;
}

Screen& screen() {
    static Screen the_screen;
    return the_screen;
}

}  // namespace pc

#include "platform/terminal/painter.hpp"

#include "platform/console/cp437.hpp"
#include "platform/terminal/curses.hpp"

namespace pc {
namespace {

// curses numbers its base colours in another order than the PC: PC 1 is blue, curses 1 red.
constexpr short curses_base[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr const char* size_message = "The terminal must be at least 80 columns by 25 rows.";

}  // namespace

bool Painter::fits() {
    return COLS >= Screen::columns && LINES >= Screen::rows;
}

Painter::Painter() {
    if (has_colors() && start_color() == OK) {
        colours_ = true;
        sixteen_ = COLORS >= 16;
    }
}

void Painter::resized() {
    stale_ = true;
    message_shown_ = false;
    clearok(curscr, TRUE);
}

void Painter::show(const Screen& screen) {
    if (current(screen)) return;
    shown_ = screen.generation;
    if (!fits()) {
        show_size_message();
        return;
    }
    if (stale_) erase();
    draw_cells(screen);
    move(screen.cursor_row - 1, screen.cursor_column - 1);
    set_cursor(screen.cursor);
    refresh();
    stale_ = false;
    message_shown_ = false;
}

// Instead of a broken screen; the cells are drawn whole once the terminal is large enough.
void Painter::show_size_message() {
    stale_ = true;
    if (message_shown_) return;
    erase();
    set_cursor(Cursor::hidden);
    mvaddstr(0, 0, size_message);
    refresh();
    message_shown_ = true;
}

// Only the cells that differ from the last show reach ncurses: handing it all 2000 cells costs
// far more than its own comparison saves, and a main-loop redraw changes few or none.
void Painter::draw_cells(const Screen& screen) {
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = screen.at(column, row);
            Cell& drawn =
                drawn_[static_cast<std::size_t>((row - 1) * Screen::columns + column - 1)];
            if (!stale_ && cell == drawn) continue;
            drawn = cell;
            const wchar_t glyph[2] = {cp437_glyph(static_cast<unsigned char>(cell.ch)), L'\0'};
            cchar_t c;
            setcchar(&c, glyph, bold_of(cell.attr), pair_of(cell.attr), nullptr);
            mvadd_wch(row - 1, column - 1, &c);  // the bottom-right cell reports ERR, but is set
        }
    }
}

void Painter::set_cursor(Cursor cursor) {
    const int visibility = cursor == Cursor::hidden ? 0 : cursor == Cursor::solid ? 2 : 1;
    if (visibility == cursor_visibility_) return;
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursor_visibility_ = visibility;
}

// Without 16 colours a bright foreground is its base colour in bold. Without colours at all,
// the regions keep apart by reverse video: the dark backgrounds (black, and the blue of the
// menu area and title screen) stay normal, the others (the red of the header, the status
// panels and the dialog box) are reversed, so a dialog stands out from the menu and its black
// title label from the box. Bright text is bold, and white, the prompt line's, underlined too.
int Painter::bold_of(std::uint8_t attribute) const {
    const int foreground = attribute & 0x0F;
    const bool bright = (foreground & 0x08) != 0;
    if (!colours_) {
        constexpr int black = 0;
        constexpr int blue = 1;
        constexpr int white = 15;
        const int background = (attribute >> 4) & 0x07;
        const bool dark = background == black || background == blue;
        return (bright ? A_BOLD : 0) | (foreground == white ? A_UNDERLINE : 0) |
               (dark ? 0 : A_REVERSE);
    }
    return !sixteen_ && bright ? A_BOLD : 0;
}

// Colour pairs are made as attributes first appear, so terminals with few pairs still get the
// ones the programs use.
short Painter::pair_of(std::uint8_t attribute) {
    if (!colours_) return 0;
    if (pairs_[attribute] != 0) return pairs_[attribute];
    if (next_pair_ >= COLOR_PAIRS) return 0;
    const auto colour = [this](int pc_colour) -> short {
        const short base = curses_base[pc_colour & 7];
        return sixteen_ && (pc_colour & 8) != 0 ? static_cast<short>(base + 8) : base;
    };
    init_pair(next_pair_, colour(attribute & 0x0F), colour(attribute >> 4));
    pairs_[attribute] = next_pair_;
    return next_pair_++;
}

}  // namespace pc

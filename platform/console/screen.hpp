// The PC's 80x25 colour text screen as data.
//
// Interface summary:
//   Cell                 one character and its attribute (background << 4 | foreground)
//   Screen               the cells, the current text window, cursor and colours
//   screen()             the one screen every console call draws on
//   Screen::dump()       characters and attributes as text, for a test's failure message
//
// Coordinates given to the Screen are screen coordinates, 1-based (column 1..80, row 1..25).
// The conio-style calls in console.hpp translate window-relative positions into these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

enum Colour : std::uint8_t {
    BLACK = 0,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

enum class Cursor : std::uint8_t { hidden, solid, normal };

struct Cell {
    char ch = ' ';
    std::uint8_t attr = LIGHTGRAY;
    constexpr std::uint8_t foreground() const { return attr & 0x0F; }
    constexpr std::uint8_t background() const { return (attr >> 4) & 0x0F; }
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

struct Window {
    int left = 1, top = 1, right = 80, bottom = 25;
    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    friend constexpr bool operator==(const Window&, const Window&) = default;
};

class Screen {
  public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    // Cell at a screen position (1-based).
    const Cell& at(int column, int row) const { return cells_[index(column, row)]; }
    Cell& at(int column, int row) { return cells_[index(column, row)]; }

    // The characters of `length` cells from a screen position, as text.
    std::string text(int column, int row, int length) const;
    std::string row_text(int row) const { return text(1, row, columns); }

    // Every row's characters, then every row's attributes as hex digit pairs.
    std::string dump() const;

    Window window{};
    int cursor_column = 1;  // screen coordinates
    int cursor_row = 1;
    Cursor cursor = Cursor::normal;
    std::uint8_t attribute = LIGHTGRAY;  // current colours for writing and clearing
    int mode = 3;                        // the BIOS video mode, 3 = 80x25 colour text

    // Counts every change, so a front end can tell whether anything is new.
    std::uint64_t generation = 0;

    friend bool operator==(const Screen& a, const Screen& b) { return a.cells_ == b.cells_; }

  private:
    static constexpr int index(int column, int row) { return (row - 1) * columns + (column - 1); }
    std::array<Cell, columns * rows> cells_{};
};

Screen& screen();

}  // namespace pc

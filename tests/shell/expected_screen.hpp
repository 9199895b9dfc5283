// A screen as a person should see it, built from rectangles and texts, and its comparison with
// a recorded screen cell by cell.
//
// A blank cell's text colour cannot be seen, so a filled rectangle fixes only the background
// of its blanks; a text fixes character, text colour and background of each of its cells.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/console/screen.hpp"

namespace shell_test {

class ExpectedScreen {
  public:
    ExpectedScreen() = default;
    // Starts from what a recorded screen shows, every cell exactly.
    explicit ExpectedScreen(const pc::Screen& from) {
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                const pc::Cell& c = from.at(column, row);
                at(column, row) = {c.ch, c.background(), c.foreground()};
            }
        }
    }

    // Screen coordinates, both corners included.
    ExpectedScreen& fill(int left, int top, int right, int bottom, int background) {
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                at(column, row) = {' ', static_cast<std::uint8_t>(background), std::nullopt};
            }
        }
        return *this;
    }
    ExpectedScreen& text(int column, int row, int foreground, int background,
                         std::string_view text) {
        for (char ch : text) {
            at(column++, row) = {ch, static_cast<std::uint8_t>(background),
                                 static_cast<std::uint8_t>(foreground)};
        }
        return *this;
    }

    // Every cell: the character, the background, and the text colour where it is fixed.
    friend testing::AssertionResult same_screen(const pc::Screen& seen,
                                                const ExpectedScreen& want) {
        std::ostringstream faults;
        int count = 0;
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                const pc::Cell& s = seen.at(column, row);
                const Cell& w = want.at(column, row);
                const bool same = s.ch == w.ch && s.background() == w.background &&
                                  (!w.foreground || s.foreground() == *w.foreground);
                if (same) continue;
                if (++count <= 12) {
                    faults << "  column " << column << ", row " << row << ": seen '" << s.ch << "' "
                           << int{s.foreground()} << " on " << int{s.background()} << ", wanted '"
                           << w.ch << "' " << (w.foreground ? std::to_string(*w.foreground) : "any")
                           << " on " << int{w.background} << "\n";
                }
            }
        }
        if (count == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << count << " cells differ:\n"
                                           << faults.str() << "the screen seen:\n"
                                           << seen.dump();
    }

  private:
    static constexpr int columns = pc::Screen::columns;
    static constexpr int rows = pc::Screen::rows;
    struct Cell {
        char ch = ' ';
        std::uint8_t background = 0;
        std::optional<std::uint8_t> foreground;
    };
    Cell& at(int column, int row) { return cells_[(row - 1) * columns + (column - 1)]; }
    const Cell& at(int column, int row) const { return cells_[(row - 1) * columns + (column - 1)]; }
    std::array<Cell, columns * rows> cells_{};
};

}  // namespace shell_test

// Shows the screen model in the terminal through ncurses.
//
// Interface summary:
//   Painter()              sets up the colours (after ncurses has started)
//   show(screen)           draws the model when it changed since the last show, or after a
//                          resize; ncurses then sends only the cells that differ
//   resized()              the terminal's size changed (KEY_RESIZE): everything is drawn anew
//   fits()                 the terminal is at least 80x25 (else the size message shows)
//
// A terminal smaller than 80x25 shows a message instead of a broken screen; the screen comes
// back once it is large enough.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console/screen.hpp"

namespace pc {

class Painter {
  public:
    Painter();
    void show(const Screen& screen);
    void resized();
    static bool fits();  // the terminal is large enough for the screen
    bool current(const Screen& screen) const { return !stale_ && screen.generation == shown_; }

  private:
    void draw_cells(const Screen& screen);
    void show_size_message();
    void set_cursor(Cursor cursor);
    short pair_of(std::uint8_t attribute);
    int bold_of(std::uint8_t attribute) const;

    std::array<short, 256> pairs_{};  // colour pair per attribute, 0 = not made yet
    std::array<Cell, Screen::columns * Screen::rows> drawn_{};  // as last handed to ncurses
    short next_pair_ = 1;
    bool colours_ = false;
    bool sixteen_ = false;  // the terminal has bright colours of its own
    bool stale_ = true;     // drawn anew at the next show
    bool message_shown_ = false;
    std::uint64_t shown_ = 0;
    int cursor_visibility_ = -1;
};

}  // namespace pc

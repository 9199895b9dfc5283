// Drawing helpers: texts at window positions, dialog titles, the prompt line, the bars.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

void write_at(int column, int row, int colour, std::string_view text) {
    pc::gotoxy(column, row);
    pc::textcolor(colour);
    // Empty text prints nothing, but the cursor and colour have already been set.
    if (!text.empty()) pc::cprintf("%.*s", static_cast<int>(text.size()), text.data());
}

void write_text(const Text& text, int colour, int width) {
    write_at(column_of(text, width), text.row, colour, text.text);
}

// The title stands on black; red is put back because the rest of the dialog is written on it.
void write_title(int column, std::string_view title) {
    pc::textbackground(pc::BLACK);
    write_at(column, 2, pc::YELLOW, title);
    pc::textbackground(pc::RED);
}

void write_prompt(std::string_view text) {
    write_at(2, 13, pc::WHITE, text);
}

void write_bar(int row, std::string_view text) {
    // The one-row window confines clrscr() to the bar and makes the text's row 1 the screen's
    // `row`. It is still in force on return, so later drawing elsewhere needs its own window.
    pc::window(1, row, 80, row);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::RED);
    pc::clrscr();
    write_text({centred, 1, text}, pc::YELLOW, 80);
}

}  // namespace halvern

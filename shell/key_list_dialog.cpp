/*
 * Draws the box first, because that clears the area, then puts title, key lines and prompt on it.
 */
#include "shell/key_list_dialog.hpp"

#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

void draw_key_list(int title_column, std::string_view title, std::span<const Text> lines) {
    display_dialog();
    write_title(title_column, title);
    for (const Text& line : lines) write_text(line, pc::YELLOW);
    write_prompt("Enter Selection...");
}

}  // namespace halvern

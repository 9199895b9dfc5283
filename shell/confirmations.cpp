// The two yes-or-no dialogs, exit and download: "Are you sure?", a line saying what "Y" does,
// "or any other key to cancel."; 1 when the key read is "Y" or "y", else 0. Silent.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

namespace {

std::int16_t confirm(int title_column, std::string_view title, const Text& yes_line) {
    display_dialog();
    write_title(title_column, title);
    write_at(14, 5, pc::YELLOW, "Are you sure?");
    write_text(yes_line, pc::YELLOW);
    write_at(7, 8, pc::YELLOW, "or any other key to cancel.");
    write_prompt("Enter Selection...");
    const int input_char = pc::getch();
    return input_char == 'Y' || input_char == 'y' ? 1 : 0;
}

}  // namespace

std::int16_t exit_to_DOS() {  // NOLINT(readability-identifier-naming)
    return confirm(14, " EXIT TO DOS ", {12, 7, "Press 'Y' to exit,"});
}

std::int16_t confirm_download() {
    return confirm(column_of(profile->complete_title), profile->complete_title.text,
                   {7, 7, "Press 'Y' to download data,"});
}

}  // namespace halvern

// The exit confirmation: 1 when the key read is "Y" or "y", else 0. Silent.
#include "console/console.hpp"
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"

namespace halvern {

std::int16_t exit_to_DOS() {  // NOLINT(readability-identifier-naming)
    display_dialog();
    write_title(14, " EXIT TO DOS ");
    write_at(14, 5, pc::YELLOW, "Are you sure?");
    write_at(12, 7, pc::YELLOW, "Press 'Y' to exit,");
    write_at(7, 8, pc::YELLOW, "or any other key to cancel.");
    write_prompt("Enter Selection...");
    const int input_char = pc::getch();
    return input_char == 'Y' || input_char == 'y' ? 1 : 0;
}

// The same confirmation under the name one tool's menu knows it by.
std::int16_t exit_to_dos() {
    return exit_to_DOS();
}

}  // namespace halvern

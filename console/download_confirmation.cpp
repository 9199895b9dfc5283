// The confirmation before a download: 1 when the key read is "Y" or "y", else 0.
#include "console/console.hpp"
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"

namespace halvern {

std::int16_t confirm_download() {
    display_dialog();
    write_title(column_of(profile->complete_title), profile->complete_title.text);
    write_at(14, 5, pc::YELLOW, "Are you sure?");
    write_at(7, 7, pc::YELLOW, "Press 'Y' to download data,");
    write_at(7, 8, pc::YELLOW, "or any other key to cancel.");
    write_prompt("Enter Selection...");
    const int input_char = pc::getch();
    return input_char == 'Y' || input_char == 'y' ? 1 : 0;
}

}  // namespace halvern

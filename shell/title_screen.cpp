// The title screen: a blue screen with the title box in the middle.
#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "shell/shell.hpp"

namespace halvern {

namespace {
constexpr std::string_view maker = " HALVERN, Inc. ";
constexpr int product_row = 4;
constexpr int notice_row = 10;
}  // namespace

std::int16_t display_title() {
    pc::window(1, 1, 80, 25);
    pc::textbackground(pc::BLUE);
    pc::clrscr();
    display_dialog();
    // The 15 characters of the maker's text start at column (40 - 15) / 2 + 1 = 13.
    write_title(centred_column(40, static_cast<int>(maker.size())), maker);
    write_text({centred, product_row, profile->product}, pc::YELLOW);
    for (const Text& line : profile->title_lines) write_text(line, pc::YELLOW);
    int row = notice_row;
    // An empty notice line still uses up a row. The prompt stands on row 13, so the notice has
    // rows 10 to 12 to itself.
    for (std::string_view line : profile->notice) write_text({centred, row++, line}, pc::YELLOW);
    write_prompt("Press any key to continue...");
    return 0;
}

}  // namespace halvern

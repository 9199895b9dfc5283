// The output-file-name dialog: a line of up to 75 characters on a red band across the screen;
// the name is stored in capitals, an empty entry keeps the old one.
#include <algorithm>
#include <array>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"

namespace halvern {

namespace {
// Byte 0 the maximum count, byte 1 the count typed, the text from byte 2, NUL-ended.
std::array<char, 84> input{};
constexpr char input_maximum = 76;

// Only a to z become capitals, whatever the host's locale says of other bytes.
constexpr char capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

std::int16_t select_filename() {
    display_dialog();
    write_title(9, " SELECT OUTPUT FILENAME ");
    write_at(8, 4, pc::YELLOW, "Enter new output filename:");
    write_at(9, 6, pc::YELLOW, "Full path specification");
    write_at(15, 7, pc::YELLOW, "is optional.");
    write_prompt(profile->filename_prompt);

    pc::window(1, 15, 80, 17);
    pc::textbackground(pc::RED);
    pc::clrscr();
    pc::window(3, 16, 78, 16);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLACK);
    pc::_setcursortype(pc::NORMALCURSOR);
    pc::clrscr();

    input[0] = input_maximum;
    pc::cgets(input.data());
    const std::size_t count =
        std::min<std::size_t>(static_cast<unsigned char>(input[1]), filename.size() - 1);
    if (count == 0) return 0;
    for (std::size_t i = 0; i < count; ++i) filename[i] = capital(input[i + 2]);
    filename[count] = '\0';
    return 0;
}

}  // namespace halvern

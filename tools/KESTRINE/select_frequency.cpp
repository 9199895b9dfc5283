// The receive frequency dialog: an entry in megahertz, asked again until it is acceptable or
// empty, then the whole configuration; the old frequency comes back when it fails.
#include <array>
#include <string_view>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "tools/KESTRINE/actions.hpp"
#include "tools/KESTRINE/frequency_entry.hpp"

namespace kestrine {

namespace {

void draw_frequency_dialog() {
    halvern::display_dialog();
    halvern::write_title(8, " SELECT RECEIVE FREQUENCY ");
    halvern::write_at(7, 5, pc::YELLOW, "Enter new receive frequency:");
    halvern::write_at(5, 9, pc::YELLOW, "If new frequency is out of range");
    halvern::write_at(5, 10, pc::YELLOW, "or invalid, it will be ignored.");
    halvern::write_prompt("Press <RETURN> when complete...");
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLACK);
    pc::_setcursortype(pc::NORMALCURSOR);
}

// Entries until one is acceptable or the line is empty; a rejected one is blanked without a
// word. The digits of an acceptable entry, else the frequency as it is.
FrequencyDigits read_frequency_entry() {
    for (;;) {
        halvern::write_at(14, 7, pc::YELLOW, "             ");
        pc::gotoxy(16, 7);
        std::array<char, 14> input{};
        input[0] = 10;  // nine characters at most
        pc::cgets(input.data());
        const auto count = static_cast<unsigned char>(input[1]);
        if (count == 0) return halvern::frequency_digits();
        if (const auto digits = parse_frequency(std::string_view(input.data() + 2, count))) {
            return *digits;
        }
    }
}

}  // namespace

std::int16_t select_frequency() {
    draw_frequency_dialog();
    const FrequencyDigits digits = read_frequency_entry();
    tune(halvern::mode, digits, configure_on_screen);
    return 0;
}

}  // namespace kestrine

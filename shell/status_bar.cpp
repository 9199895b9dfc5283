// The status bar: the profile's red panels on rows 24 and 25, black gaps between them.
#include <algorithm>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "shell/status_texts.hpp"

namespace halvern {

namespace {

std::string_view filename_setting() {
    const auto end = std::find(filename.begin(), filename.end(), '\0');
    return {filename.data(), static_cast<std::size_t>(end - filename.begin())};
}

// The panel's value as text; `field` holds it where it is built on the spot.
std::string_view value_of(const Panel& panel, Field& field) {
    switch (panel.value) {
        case Value::port:
            return port_text(base);
        case Value::rate:
            return rate_text(rate);
        case Value::address:
            field = address_text(address, profile->address_base);
            return field.view();
        case Value::mode:
            return mode_text(mode);
        case Value::frequency:
            field = frequency_text(frequency_digits());
            return field.view();
        case Value::filename:
            return filename_text(filename_setting());
        case Value::fixed:
            return panel.fixed;
    }
    return {};
}

}  // namespace

std::int16_t display_status() {
    pc::window(1, 24, 80, 25);
    pc::textbackground(pc::BLACK);
    pc::clrscr();
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::RED);
    for (const Panel& panel : profile->panels) {
        pc::window(panel.left, 24, panel.right, 25);
        pc::clrscr();
        write_at(panel.caption_column, 1, pc::YELLOW, panel.caption);
        Field field;
        write_at(panel.value_column, 2, pc::YELLOW, value_of(panel, field));
    }
    return 0;
}

}  // namespace halvern

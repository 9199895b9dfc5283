// The receiver mode dialog: "1" to "3" choose AM, NFM or WFM, Enter keeps the mode; then the
// whole configuration, and the old mode comes back when it fails.
#include "settings/choices.hpp"
#include "settings/settings.hpp"
#include "shell/key_list_dialog.hpp"
#include "tools/KESTRINE/actions.hpp"

namespace kestrine {

std::int16_t select_mode() {
    std::uint8_t chosen_mode = halvern::mode;
    if (const auto chosen =
            halvern::choose_entry(10, " SELECT RECEIVER MODE ", 17, halvern::modes)) {
        chosen_mode = halvern::modes[*chosen].code;
    }
    tune(chosen_mode, halvern::frequency_digits(), configure_on_screen);
    return 0;
}

}  // namespace kestrine

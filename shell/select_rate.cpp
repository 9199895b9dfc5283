// The data-rate dialog: "1" to "5" choose the rate, Enter keeps it; the UART is programmed
// again either way.
#include "serial/initialize_port.hpp"
#include "settings/choices.hpp"
#include "settings/settings.hpp"
#include "shell/key_list_dialog.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t select_rate() {
    if (const auto chosen = choose_entry(12, " SELECT DATA RATE ", 14, rates)) {
        rate = static_cast<std::int16_t>(*chosen);
    }
    initialize_port();
    return 0;
}

}  // namespace halvern

// The serial-port dialog: "1" to "4" choose the port, Enter keeps it; the UART is programmed
// again either way.
#include "serial/initialize_port.hpp"
#include "settings/choices.hpp"
#include "settings/settings.hpp"
#include "shell/key_list_dialog.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::int16_t select_port() {
    if (const auto chosen = choose_entry(11, " SELECT SERIAL PORT ", 16, ports)) {
        base = ports[*chosen].base;
    }
    initialize_port();
    return 0;
}

}  // namespace halvern

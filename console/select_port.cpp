// The serial-port dialog: "1" to "4" choose the port, Enter keeps it; the UART is programmed
// again either way.
#include <array>

#include "console/console.hpp"
#include "console/key_list_dialog.hpp"
#include "console/ports_and_rates.hpp"

namespace halvern {

namespace {
constexpr std::array port_lines{
    Text{16, 5, "<1>  COM1"},
    Text{16, 6, "<2>  COM2"},
    Text{16, 7, "<3>  COM3"},
    Text{16, 8, "<4>  COM4"},
};
}  // namespace

std::int16_t select_port() {
    draw_key_list(11, " SELECT SERIAL PORT ", port_lines);
    const auto chosen = read_selection([](int code) -> std::optional<std::int16_t> {
        if (code < '1' || code > '4') return std::nullopt;
        return ports[static_cast<std::size_t>(code - '1')].base;
    });
    if (chosen) base = *chosen;
    initialize_port();
    return 0;
}

}  // namespace halvern

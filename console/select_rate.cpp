// The data-rate dialog: "1" to "5" choose the rate, Enter keeps it; the UART is programmed
// again either way.
#include <array>

#include "console/console.hpp"
#include "console/key_list_dialog.hpp"
#include "console/ports_and_rates.hpp"

namespace halvern {

namespace {
constexpr std::array<Text, rates.size()> rate_lines() {
    std::array<Text, rates.size()> lines{};
    for (std::size_t i = 0; i < rates.size(); ++i) {
        lines[i] = Text{14, 5 + static_cast<int>(i), rates[i].dialog_line};
    }
    return lines;
}
}  // namespace

std::int16_t select_rate() {
    constexpr auto lines = rate_lines();
    draw_key_list(12, " SELECT DATA RATE ", lines);
    const auto chosen = read_selection([](int code) -> std::optional<std::int16_t> {
        if (code < '1' || code > '5') return std::nullopt;
        return static_cast<std::int16_t>(code - '1');
    });
    if (chosen) rate = *chosen;
    initialize_port();
    return 0;
}

}  // namespace halvern

// What the key-list dialogs (port, rate, address) share: the box with its title, the key
// list and the prompt; and the wait for a key the dialog accepts.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "console/profile.hpp"
#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"

namespace halvern {

void draw_key_list(int title_column, std::string_view title, std::span<const Text> lines);

// Reads key codes until accept(code) gives a value or Enter is read; every other code is
// ignored without any sign. Returns the value, or nothing for Enter.
template <class Accept>
auto read_selection(Accept accept) -> decltype(accept(0)) {
    for (;;) {
        const int code = pc::getch();
        if (code == pc::key::enter) return std::nullopt;
        if (auto value = accept(code)) return value;
    }
}

}  // namespace halvern

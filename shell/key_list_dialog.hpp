// What the key-list dialogs (port, rate, address, mode) share: the box with its title, the key
// list and the prompt; the wait for a key the dialog accepts; and the whole dialog for a table
// whose entries are offered under the keys "1", "2" and so on.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "shell/profile.hpp"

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

// A dialog offering a table's entries under the keys "1", "2" and so on, each entry's
// dialog_line at `column` from row 5 down: the index of the entry chosen, nothing for Enter.
template <class Entry, std::size_t N>
std::optional<std::size_t> choose_entry(int title_column, std::string_view title, int column,
                                        const std::array<Entry, N>& table) {
    std::array<Text, N> lines{};
    for (std::size_t i = 0; i < N; ++i) {
        lines[i] = Text{column, 5 + static_cast<int>(i), table[i].dialog_line};
    }
    draw_key_list(title_column, title, lines);
    return read_selection([](int code) -> std::optional<std::size_t> {
        if (code < '1' || code >= '1' + static_cast<int>(N)) return std::nullopt;
        return static_cast<std::size_t>(code - '1');
    });
}

}  // namespace halvern

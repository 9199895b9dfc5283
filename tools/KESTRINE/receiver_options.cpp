// The command line's --mode and --frequency: the values the dialogs would take, set through
// the same tune() as theirs.
#include <array>
#include <cstdio>

#include "settings/choices.hpp"
#include "tools/KESTRINE/actions.hpp"
#include "tools/KESTRINE/frequency_entry.hpp"

namespace kestrine {
namespace {

// The entry's field takes nine characters.
constexpr std::size_t longest_entry = 9;

std::uint8_t kept_mode = 0;
FrequencyDigits kept_frequency{};

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view mode_name(std::string_view status) {
    while (!status.empty() && status.front() == ' ') status.remove_prefix(1);
    return status;
}

}  // namespace

bool take_mode(std::string_view text) {
    for (const halvern::ModeEntry& m : halvern::modes) {
        const std::string_view name = mode_name(m.status);
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) same = same && upper(text[i]) == name[i];
        if (same) {
            kept_mode = m.code;
            return true;
        }
    }
    return false;
}

bool take_frequency(std::string_view text) {
    if (text.size() > longest_entry) return false;
    const auto digits = parse_frequency(text);
    if (!digits) return false;
    kept_frequency = *digits;
    return true;
}

halvern::Done set_mode() {
    return {tune(kept_mode, halvern::frequency_digits(), configure)};
}

halvern::Done set_frequency() {
    return {tune(halvern::mode, kept_frequency, configure)};
}

std::string_view receiver_summary() {
    static std::array<char, 48> text{};
    std::string_view mode = "?";
    for (const halvern::ModeEntry& m : halvern::modes) {
        if (m.code == halvern::mode) mode = mode_name(m.status);
    }
    using namespace halvern;
    const unsigned mhz = 1000U * freq_1g + 100U * freq_100m + 10U * freq_10m + freq_1m;
    const int n =
        std::snprintf(text.data(), text.size(), "receiver set to %.*s %u.%u%u%u%u0 MHz",
                      static_cast<int>(mode.size()), mode.data(), mhz, unsigned{freq_100k},
                      unsigned{freq_10k}, unsigned{freq_1k}, unsigned{freq_100});
    return {text.data(), static_cast<std::size_t>(n > 0 ? n : 0)};
}

}  // namespace kestrine

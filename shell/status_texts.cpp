/*
 * Turns settings into the short texts the status bar draws: port, rate and mode by looking them up
 * in the choice tables, address and frequency digit by digit into a Field returned by value. An
 * unlisted port, rate or mode, or an address out of range, gives an empty text.
 */
#include "shell/status_texts.hpp"

#include "platform/hex_digits.hpp"
#include "settings/choices.hpp"

namespace halvern {

std::string_view port_text(std::int16_t base) {
    for (const PortEntry& port : ports) {
        if (port.base == base) return port.text;
    }
    return {};
}

std::string_view rate_text(std::int16_t rate) {
    if (rate < 0 || rate >= static_cast<std::int16_t>(rates.size())) return {};
    return rates[static_cast<std::size_t>(rate)].status;
}

Field address_text(std::uint8_t address, std::uint8_t first) {
    Field field;
    if (address < first || address > first + 15) return field;
    field.chars[0] = pc::hex_digit(address >> 4);
    field.chars[1] = pc::hex_digit(address);
    field.length = 2;
    return field;
}

std::string_view mode_text(std::uint8_t mode) {
    for (const ModeEntry& entry : modes) {
        if (entry.code == mode) return entry.status;
    }
    return {};
}

Field frequency_text(const std::array<std::uint8_t, 8>& digits) {
    Field field;
    bool leading = true;  // only zeros so far, blanked up to the 1 MHz digit
    for (std::size_t i = 0; i < 4; ++i) {
        // The test i < 3 keeps the 1 MHz digit even when it is zero: digits 0,0,0,0,5,0,0,0 give "
        // 0.5000", and 0,1,4,6,5,2,0,0 give " 146.5200".
        leading = leading && digits[i] == 0 && i < 3;
        field.chars[i] = leading ? ' ' : static_cast<char>('0' + digits[i]);
    }
    field.chars[4] = '.';
    for (std::size_t i = 4; i < 8; ++i) field.chars[i + 1] = static_cast<char>('0' + digits[i]);
    field.length = 9;
    return field;
}

std::string_view filename_text(std::string_view name) {
    // A long path keeps its end, where the file's own name stands.
    return name.size() <= filename_shown ? name : name.substr(name.size() - filename_shown);
}

}  // namespace halvern

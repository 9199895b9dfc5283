/*
 * Turns the text of a command-line setting into the program-wide settings, and supplies the name,
 * placeholder, allowed values and help text of the same settings. take_setting passes the text to
 * one parser per setting; each parser finishes its checks before it stores, so a refused text
 * leaves the settings as they were. Ports and rates come from the shared tables in
 * settings/choices.hpp. The address range and the defaults come from the global profile, which
 * must therefore be selected first.
 */
#include "shell/command_settings.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/com/com_devices.hpp"
#include "platform/console/cp437.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/utf8.hpp"
#include "settings/choices.hpp"
#include "settings/settings.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"

namespace halvern {
namespace {

// As the file-name dialog takes it: 75 characters at most.
constexpr std::size_t longest_name = 75;

// Needed for " 300", the one rate padded for the status bar; blanks at the end stay.
constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has, past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

// Two upper-case hex digits.
void add_hex(MessageLine& line, unsigned value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    line += digits.substr((value >> 4) & 0xFU, 1);
    line += digits.substr(value & 0xFU, 1);
}

std::optional<unsigned> hex_value(std::string_view text) {
    // Exactly two digits without a prefix: "5e" gives 5 * 16 + 14 = 94, while "5" and "0x5E" are
    // refused.
    if (text.size() != 2) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const char u = upper(c);
        const bool digit = u >= '0' && u <= '9';
        if (!digit && !(u >= 'A' && u <= 'F')) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit ? u - '0' : u - 'A' + 10);
    }
    return value;
}

// A name typed in the host's UTF-8, as the PC's code page 437 has it (é is 130), into `name`
// (NUL-ended); its length, or nothing when a character is not the PC's or it is too long.
std::optional<std::size_t> pc_name(std::string_view text, std::array<char, 81>& name) {
    std::size_t length = 0;
    const auto put = [&](char c) {
        // Keeps one place for the NUL, so at most 80 characters fit; take_output's limit of 75 is
        // tighter.
        if (length + 1 >= name.size()) return false;
        name[length++] = c;
        name[length] = '\0';
        return true;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (!put(text[i++])) return std::nullopt;
            continue;
        }
        const auto character = pc::utf8_character(text.substr(i));
        if (!character) return std::nullopt;
        const auto code = pc::cp437_code(static_cast<wchar_t>(character->code));
        if (!code || !put(static_cast<char>(*code))) return std::nullopt;
        // Skips all bytes of the character while `length` grew by one: é is two bytes in UTF-8 but
        // one in the name, so the limits count PC characters.
        i += character->length;
    }
    return length;
}

// Table names are tried first and in either case, so "com2" selects COM2. Other text counts as a
// device only with a slash in it: "/dev/ttyUSB0" passes, "ttyUSB0" is refused.
bool take_port(std::string_view text) {
    for (const PortEntry& port : ports) {
        if (same_ignoring_case(text, port.text)) {
            base = port.base;
            return true;
        }
    }
    // A device or a serial server: COM1 leads there, as HALVERN_COM1 would make it.
    if (text.find('/') == std::string_view::npos) return false;
    pc::map_com_device(1, text);
    base = ports[0].base;
    return true;
}

bool take_output(std::string_view text) {
    if (text == "-") {
        output_to_stdout = true;
        return true;
    }
    std::array<char, 81> name{};
    const auto length = pc_name(text, name);
    if (!length || *length == 0 || *length > longest_name ||
        !pc::dos_accepts({name.data(), *length})) {
        return false;
    }
    // Undoes an earlier "-" on the same command line, so the last --output decides.
    output_to_stdout = false;
    filename = name;
    return true;
}

bool take_rate(std::string_view text) {
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (text == trimmed(rates[i].status)) {
            // The setting is the index into the table, not the bps: "2400" stores 2.
            rate = static_cast<std::int16_t>(i);
            return true;
        }
    }
    return false;
}

bool take_address(std::string_view text) {
    const auto value = hex_value(text);
    const unsigned first = profile->address_base;
    // Sixteen addresses from the profile's base: a base of 50 hex would allow 50 to 5F.
    if (!value || *value < first || *value > first + 15) return false;
    address = static_cast<std::uint8_t>(*value);
    return true;
}

void add_rate_choices(MessageLine& line) {
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i > 0) line += i + 1 == rates.size() ? " or " : ", ";
        line += trimmed(rates[i].status);
    }
}

}  // namespace

std::string_view setting_name(Setting s) {
    // The order must follow the numeric values of Setting, as in setting_argument. option_table
    // passes data() to getopt, so the names have to stay NUL-ended literals.
    constexpr std::array<std::string_view, 4> names{"port", "output", "rate", "address"};
    return names[static_cast<std::size_t>(s)];
}

std::string_view setting_argument(Setting s) {
    constexpr std::array<std::string_view, 4> arguments{"PORT", "FILE", "BPS", "HEX"};
    return arguments[static_cast<std::size_t>(s)];
}

bool take_setting(Setting s, std::string_view text) {
    switch (s) {
        case Setting::port:
            return take_port(text);
        case Setting::output:
            return take_output(text);
        case Setting::rate:
            return take_rate(text);
        case Setting::address:
            return take_address(text);
    }
    return false;
}

// The port and output texts are written by hand, so a change to what take_port or take_output
// accepts must be repeated here; the rate and address texts follow the values their parsers check
// against.
void add_allowed_values(MessageLine& line, Setting s) {
    switch (s) {
        case Setting::port:
            line +=
                "COM1, COM2, COM3, COM4, a device (/dev/ttyUSB0), rfc2217://HOST:PORT or "
                "socket://HOST:PORT";
            break;
        case Setting::output:
            line +=
                "a file name of at most 75 characters, without control characters or "
                "\" * + , : ; < = > ? [ ] |, or - for stdout";
            break;
        case Setting::rate:
            add_rate_choices(line);
            break;
        case Setting::address:
            add_hex(line, profile->address_base);
            line += " to ";
            add_hex(line, profile->address_base + 15U);
            break;
    }
}

void add_setting_help(MessageLine& line, Setting s) {
    switch (s) {
        case Setting::port:
            // The blanks after the line break match the 20 columns that print_column leaves before
            // its text.
            line +=
                "COM1 (default) to COM4, as HALVERN_COMn maps them; or a device\n"
                "                    (/dev/ttyUSB0) or rfc2217://HOST:PORT, socket://HOST:PORT";
            break;
        case Setting::output:
            line += "the file the records are appended to (default ";
            line += profile->defaults.filename;
            line += "); - for stdout";
            break;
        case Setting::rate:
            line += "the data rate in bps: ";
            add_rate_choices(line);
            line += " (default ";
            line += trimmed(rates[static_cast<std::size_t>(profile->defaults.rate)].status);
            line += ")";
            break;
        case Setting::address:
            line += "the instrument's bus address, ";
            add_allowed_values(line, s);
            line += " (default ";
            add_hex(line, profile->defaults.address);
            line += ")";
            break;
    }
}

}  // namespace halvern

// A tool's program profile: everything the shared shell shows and offers, as constant data.
//
// Interface summary:
//   Text         a text at a box position; column `centred` places it by the centring rule
//   MenuEntry    one main-menu entry: its text, its action, whether it is the exit confirmation
//   Panel        one status-bar panel: columns, caption and which value it shows
//   Defaults     the settings' values at every program start
//   Setting      a setting the command line may give (--port, --output, --rate, --address)
//   CommandAction   an action the command line runs without a screen (shell/command_line.hpp)
//   Profile      the whole profile, with the tool's serial variant
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings/settings.hpp"
#include "shell/ending.hpp"

namespace halvern {

// The tool's serial variant (serial/variant.hpp): the shell hands it on, and a dialog needs
// nothing of it.
struct Variant;

// The column of a text placed by the centring rule.
constexpr int centred = 0;

// A text at a position (column, row) relative to the window it is drawn in.
struct Text {
    int column;
    int row;
    std::string_view text;
};

struct MenuEntry {
    std::string_view text;  // "<1>  Select Serial Port"
    std::int16_t (*action)();
    bool exits = false;  // the exit confirmation: the program ends when it returns 1
};

enum class Value : std::uint8_t { port, rate, address, mode, frequency, filename, fixed };

struct Panel {
    int left;
    int right;
    std::string_view caption;
    int caption_column;
    Value value;
    int value_column;
    std::string_view fixed = {};  // the text of Value::fixed
};

struct Defaults {
    std::int16_t rate = 0;
    std::uint8_t address = 0;
    std::string_view filename = {};
    std::uint8_t mode = 0;
    FrequencyDigits frequency = {};  // 1 GHz down to 100 Hz
};

enum class Setting : std::uint8_t { port, output, rate, address };

// --NAME [ARGUMENT]: the work of a menu action, run without its screen.
struct CommandAction {
    std::string_view name;      // "download": the long option
    std::string_view argument;  // "AM|NFM|WFM"; empty when it takes none
    std::string_view help;      // what it does, for --help
    Done (*work)();
    // Keeps the argument for the work; false for a value the action's dialog would refuse.
    bool (*take)(std::string_view argument) = nullptr;
    std::string_view allowed = {};  // what take accepts, told with a refused value
    std::string_view doing = {};    // the start line: "downloading", "logging"
    // The end line: "300 memories into FREQ.DAT"; where the action writes no file, summary().
    std::string_view record = {};   // "memory"
    std::string_view records = {};  // "memories"
    std::string_view (*summary)() = nullptr;
    bool alone = true;           // else it runs beside the others given, in the profile's order
    bool until_stopped = false;  // SIGINT or SIGTERM is its normal end (status 0)
};

struct Profile {
    // Outside the screens: the program's name and what it does (--help, --version).
    std::string_view program;  // "TRACEL20"
    std::string_view purpose;  // one sentence
    // Title box.
    std::string_view product;                  // row 4, centred
    std::span<const Text> title_lines;         // description and version lines
    std::span<const std::string_view> notice;  // maker's notice from row 10, each centred
    // Header bar, and the footer line where the tool has one.
    std::string_view header;  // centred
    std::string_view footer;  // centred
    // Main menu and status bar.
    int menu_row;
    std::span<const MenuEntry> menu;
    std::span<const Panel> panels;
    // Dialogs.
    std::span<const Text> communication_error_lines;
    bool communication_error_beeps;
    Text complete_title;  // row ignored: titles stand on row 2
    std::string_view filename_prompt;
    std::string_view address_title;
    std::uint8_t address_base;
    // Settings and serial link.
    Defaults defaults;
    const Variant* variant;
    // The command line: its actions, and the settings it takes beside them.
    std::span<const CommandAction> actions = {};
    std::span<const Setting> options = {};
};

}  // namespace halvern

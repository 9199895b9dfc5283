// The shell every tool shares: screens, message dialogs, main menu, status bar, settings and
// their dialogs, and the program's start, main loop and exit.
//
// Interface summary:
//   set_defaults()      the settings (settings/settings.hpp) to the profile's defaults;
//                       main() calls it first
//   drawing helpers     write_at, write_text, write_title, write_prompt, write_bar,
//                       centred_column, column_of
//   screens, dialogs    display_dialog ... select_filename, confirm_download
//   main()              start-up, main loop, exit, for the profile in use
//   use_profile(p)      the profile (and its serial variant) the shell works from
//   start(p, argc, argv)   the real program: an option is answered (command_line.hpp)
//                       without touching the terminal; else use_profile, then main() in
//                       the terminal
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/profile.hpp"

namespace halvern {

extern const Profile* profile;

// Writes a text at a position of the current window in a colour, on the current background.
void write_at(int column, int row, int colour, std::string_view text);
// A profile text in a colour; its column `centred` follows the centring rule in a window
// `width` columns wide.
void write_text(const Text& text, int colour, int width = 40);
// A dialog title on row 2 of the dialog box: yellow on black; leaves the background red.
void write_title(int column, std::string_view title);
// The prompt line of the dialog box: white, column 2, row 13.
void write_prompt(std::string_view text);
// A bar across the screen on `row` (the header's, the footer's): yellow on red, centred.
void write_bar(int row, std::string_view text);
// The centring rule: the column of a text of `length` characters in a window `width` wide.
constexpr int centred_column(int width, int length) {
    return (width - length) / 2 + 1;
}
// The column a profile text starts at in a window `width` wide.
constexpr int column_of(const Text& text, int width = 40) {
    return text.column == centred ? centred_column(width, static_cast<int>(text.text.size()))
                                  : text.column;
}

std::int16_t display_dialog();
std::int16_t display_title();
std::int16_t display_header();
std::int16_t display_footer();
std::int16_t file_error();
std::int16_t communication_error();
std::int16_t download_complete();
std::int16_t exit_to_DOS();  // NOLINT(readability-identifier-naming): the system's own name
std::int16_t display_menu();
std::int16_t display_status();
std::int16_t select_port();
std::int16_t select_rate();
std::int16_t select_address();
std::int16_t select_filename();

// The download confirmation: the profile's download title, "Are you sure?" and the two key
// lines, "Enter Selection..."; reads one key and returns 1 for "Y" or "y", else 0.
std::int16_t confirm_download();

std::int16_t main();
void use_profile(const Profile& p);
void set_defaults();
int start(const Profile& p, int argc, char** argv);

}  // namespace halvern

// The message dialogs: FILE ERROR, COMMUNICATION ERROR and the download-complete dialog.
// Each shows its texts, sounds its beep (if any), then reads exactly one key code. While a
// failure shows, the terminal's title tells why (platform/reasons/failure_reason.hpp).
#include <array>

#include "platform/console/console.hpp"
#include "platform/console/screen.hpp"
#include "platform/reasons/failure_reason.hpp"
#include "settings/settings.hpp"
#include "shell/beeps.hpp"
#include "shell/shell.hpp"

namespace halvern {

namespace {

std::int16_t show_message(const Text& title, std::span<const Text> body, void (*beep)()) {
    display_dialog();
    write_title(column_of(title), title.text);
    for (const Text& line : body) write_text(line, pc::YELLOW);
    write_prompt("Press any key to continue...");
    if (beep != nullptr) beep();
    pc::getch();
    return 0;
}

constexpr std::array file_error_body{
    Text{3, 6, "Specified file could not be opened."},
    Text{7, 7, "Check output data filename."},
};
constexpr std::array complete_body{Text{12, 7, "Download complete!"}};

}  // namespace

std::int16_t file_error() {
    pc::show_file_reason();
    show_message({15, 2, " FILE ERROR "}, file_error_body, error_beep);
    pc::reason_gone();
    return 0;
}

std::int16_t communication_error() {
    pc::show_port_reason(static_cast<std::uint16_t>(base));
    show_message({10, 2, " COMMUNICATION ERROR "}, profile->communication_error_lines,
                 profile->communication_error_beeps ? error_beep : nullptr);
    pc::reason_gone();
    return 0;
}

std::int16_t download_complete() {
    return show_message(profile->complete_title, complete_body, completion_beep);
}

}  // namespace halvern

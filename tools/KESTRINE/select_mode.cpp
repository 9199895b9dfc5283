// The receiver mode dialog: AM, NFM or WFM, then the whole configuration; the old mode comes
// back when it fails.
#include <array>
#include <string_view>

#include "console/console.hpp"
#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/screen.hpp"
#include "tools/KESTRINE/actions.hpp"

namespace kestrine {

namespace {

struct ModeChoice {
    int key;
    std::uint8_t mode;
    std::string_view line;
};

constexpr std::array<ModeChoice, 3> choices{
    {{'1', 0x02, "<1>  AM"}, {'2', 0x05, "<2>  NFM"}, {'3', 0x06, "<3>  WFM"}}};

void draw_mode_dialog() {
    halvern::display_dialog();
    halvern::write_title(10, " SELECT RECEIVER MODE ");
    int row = 5;
    for (const ModeChoice& choice : choices) halvern::write_at(17, row++, pc::YELLOW, choice.line);
    halvern::write_prompt("Enter Selection...");
}

// Keys until Enter (mode kept) or one of the choices; others are ignored without a sign.
void read_mode_key() {
    for (;;) {
        const int key = pc::getch();
        if (key == pc::key::enter) return;
        for (const ModeChoice& choice : choices) {
            if (key == choice.key) {
                halvern::mode = choice.mode;
                return;
            }
        }
    }
}

}  // namespace

std::int16_t select_mode() {
    const std::uint8_t old_mode = halvern::mode;
    draw_mode_dialog();
    read_mode_key();
    if (configure_receiver() != 0) halvern::mode = old_mode;
    return 0;
}

}  // namespace kestrine

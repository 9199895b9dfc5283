// Keys at the title screen and the main menu: what runs an entry, what only redraws, and where
// the second code of an extended key goes.
#include <gtest/gtest.h>

#include "platform/console/keys.hpp"
#include "settings/settings.hpp"
#include "tests/shell/tool_cases.hpp"
#include "tests/support/harness.hpp"

namespace shell_test {
namespace {

constexpr int alt_n = 49;  // the scan code of Alt+N is the code of "1"

class MainLoop : public testing::TestWithParam<ToolCase> {};

// Each code read from the keyboard records one screen, so the screen at index n is what stood
// there while code n was awaited. The seven plain keys read one code each and the two extended
// keys two each (0, then the scan code), which makes the 11 waits.
TEST_P(MainLoop, AKeyThatIsNoMenuKeyOnlyRedraws) {
    const ToolCase& tool = GetParam();
    harness::Program program(*tool.profile);
    // The digit just after the last entry's: with four entries, '1' + 4 is '5'.
    const int past_last = '1' + static_cast<int>(tool.entries.size());
    program.keys.keys(" ");
    for (const int key : {int{'0'}, past_last, int{'a'}, int{'Y'}, 27, 13, int{' '}})
        program.keys.key(key);
    program.keys.extended(pc::scan::f1).extended(pc::scan::down);
    program.keys.key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());

    const auto& screens = program.keys.screens();
    ASSERT_EQ(screens.size(), 1u + 11u + 1u + 1u);
    // Index 0 is the title. Waits 1 to 11 read the eleven codes and wait 12 reads the exit key, so
    // the main screen must stand unchanged at all twelve.
    for (std::size_t wait = 1; wait <= 12; ++wait) {
        EXPECT_TRUE(same_screen(screens[wait], main_screen(tool))) << "key wait " << wait;
        EXPECT_EQ(screens[wait].cursor, pc::Cursor::hidden);
    }
    // A redraw must neither configure the port again nor send a byte.
    EXPECT_EQ(program.line.configurations(), 1);
    EXPECT_TRUE(program.line.from_pc().empty());
    EXPECT_TRUE(program.keys.tones().empty());
}

// Taking the screen by value draws the dialog onto a copy, so the caller's main screen stays as it
// was.
ExpectedScreen port_dialog_over(ExpectedScreen e) {
    dialog(e, {11, 2, " SELECT SERIAL PORT "},
           {{16, 5, "<1>  COM1"}, {16, 6, "<2>  COM2"}, {16, 7, "<3>  COM3"}, {16, 8, "<4>  COM4"}},
           "Enter Selection...");
    return e;
}

// Six codes are read: space, 0, 49, '2', the exit key and 'y'. The menu sees the 0 and the 49 as
// two separate keys, and the 49 is the same number as '1'.
TEST_P(MainLoop, AltNRunsTheFirstEntry) {
    const ToolCase& tool = GetParam();
    harness::Program program(*tool.profile);
    program.keys.keys(" ").extended(alt_n).keys("2").key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());
    const auto& screens = program.keys.screens();
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_TRUE(same_screen(screens[2], main_screen(tool)));  // the 0 only redrew
    EXPECT_TRUE(same_screen(screens[3], port_dialog_over(main_screen(tool))));
    EXPECT_TRUE(same_screen(screens[4], main_screen_with(tool, 0, "COM2")));
}

// The title reads a single code. An extended key therefore ends it with its 0, and the scan code
// is still waiting when the menu reads next.
TEST_P(MainLoop, TheTitleScreenTakesAnyKeyAndLeavesAScanCodeToTheMenu) {
    const ToolCase& tool = GetParam();
    for (const int key : {27, 13, int{'y'}}) {
        harness::Program program(*tool.profile);
        program.keys.key(key).key(tool.exit_key).keys("y");
        ASSERT_TRUE(program.run()) << key;
        EXPECT_TRUE(same_screen(program.keys.screens().at(1), main_screen(tool))) << key;
    }
    harness::Program program(*tool.profile);
    program.keys.extended(alt_n).keys("\r").key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());
    EXPECT_TRUE(same_screen(program.keys.screens().at(2), port_dialog_over(main_screen(tool))));
}

// Ten codes give ten screens. The confirmations are at 2 and 5, where the 0 cancels, so the scan
// codes are read by the menu at 3 and 6. The 80 only redraws, while the 49 opens the port dialog
// at 7.
TEST_P(MainLoop, AnExtendedKeyAtTheExitConfirmationCancelsAndItsScanCodeReachesTheMenu) {
    const ToolCase& tool = GetParam();
    harness::Program program(*tool.profile);
    program.keys.keys(" ");
    program.keys.key(tool.exit_key).extended(pc::scan::down);  // 80: no menu key
    program.keys.key(tool.exit_key).extended(alt_n);           // 49: "1", the port dialog
    program.keys.keys("\r").key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());

    const auto& screens = program.keys.screens();
    ASSERT_EQ(screens.size(), 10u);
    EXPECT_TRUE(same_screen(screens[3], main_screen(tool)));  // reads the 80
    EXPECT_TRUE(same_screen(screens[4], main_screen(tool)));
    EXPECT_TRUE(same_screen(screens[6], main_screen(tool)));  // reads the 49
    EXPECT_TRUE(same_screen(screens[7], port_dialog_over(main_screen(tool))));
}

TEST_P(MainLoop, EveryRunStartsFromTheDefaults) {
    const ToolCase& tool = GetParam();
    {
        harness::Program program(*tool.profile);
        program.keys.keys(" 14").key(tool.exit_key).keys("y");
        ASSERT_TRUE(program.run());
        EXPECT_EQ(halvern::base, 0x2E8);
    }
    harness::Program program(*tool.profile);
    program.keys.keys(" ").key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());
    EXPECT_TRUE(same_screen(program.keys.screens().at(1), main_screen(tool)));
    EXPECT_EQ(program.line_on(1).configurations(), 1);
    EXPECT_EQ(program.line_on(4).configurations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, MainLoop, testing::ValuesIn(tools()), tool_name);

}  // namespace
}  // namespace shell_test

// The four programs' fixed screens: title, main menu with status bar, exit confirmation, the
// screen left after exit, the message dialogs and the download confirmation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/com_devices.hpp"
#include "platform/console/console.hpp"
#include "platform/console/frontend.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/exit_reports.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/port_trouble.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "tests/shell/tool_cases.hpp"
#include "tests/support/harness.hpp"

namespace shell_test {
namespace {

const std::vector<BoxText> exit_body{
    {14, 5, "Are you sure?"}, {12, 7, "Press 'Y' to exit,"}, {7, 8, "or any other key to cancel."}};

// The dialog is laid over the whole main screen, so a comparison also checks that the menu around
// it is untouched.
ExpectedScreen exit_confirmation(const ToolCase& tool) {
    ExpectedScreen e = main_screen(tool);
    dialog(e, {14, 2, " EXIT TO DOS "}, exit_body, "Enter Selection...");
    return e;
}

class Program : public testing::TestWithParam<ToolCase> {};

// Three keys give three recorded screens: the title, the menu and the confirmation.
TEST_P(Program, ShowsTitleMainMenuAndExitConfirmationThenLeavesAnEmptyScreen) {
    const ToolCase& tool = GetParam();
    harness::Program program(*tool.profile);
    program.keys.keys(" ").key(tool.exit_key).keys("y");
    ASSERT_TRUE(program.run());

    const auto& screens = program.keys.screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(same_screen(screens[0], title_screen(tool)));
    EXPECT_TRUE(same_screen(screens[1], main_screen(tool)));
    EXPECT_TRUE(same_screen(screens[2], exit_confirmation(tool)));
    EXPECT_EQ(screens[0].cursor, pc::Cursor::hidden);
    EXPECT_EQ(screens[1].cursor, pc::Cursor::hidden);
    // The full comparison above covers these cells too; checking them alone names the column when
    // a gap in the status bar is filled.
    for (int column : tool.gaps) {
        EXPECT_EQ(screens[1].at(column, 24).background(), BLACK) << "column " << column;
        EXPECT_EQ(screens[1].at(column, 25).background(), BLACK) << "column " << column;
    }

    EXPECT_EQ(program.status, 0);
    EXPECT_TRUE(program.keys.tones().empty());
    // No key is read after the 'y', so no recording holds the final screen and it is taken from
    // the console itself.
    const pc::Screen& after = pc::screen();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // Whole cells are compared here, text colour included, which same_screen leaves open
            // for the blanks of a filled rectangle.
            ASSERT_EQ(after.at(column, row), (pc::Cell{' ', LIGHTGRAY}))
                << "column " << column << ", row " << row;
        }
    }
    EXPECT_EQ(after.cursor, pc::Cursor::normal);
    EXPECT_EQ(after.window, pc::Window{});
    // Mode 3 is the PC's 80 by 25 colour text mode.
    EXPECT_EQ(after.mode, 3);
}

// Six refusals and one yes make seven pairs of menu and confirmation after the title, 15 screens
// in all. Any refusal that ended the program would leave fewer.
TEST_P(Program, EndsOnlyOnYAtTheExitConfirmation) {
    const ToolCase& tool = GetParam();
    for (const char yes : {'Y', 'y'}) {
        harness::Program program(*tool.profile);
        program.keys.keys(" ");
        for (const int no : std::vector<int>{'n', 'N', 13, 27, ' ', 'q'})
            program.keys.key(tool.exit_key).key(no);
        program.keys.key(tool.exit_key).key(yes);
        ASSERT_TRUE(program.run()) << yes;

        // title, then (main menu, exit confirmation) for each answer
        const auto& screens = program.keys.screens();
        ASSERT_EQ(screens.size(), 1u + 2u * 7u) << yes;
        // Odd indexes hold the menu and the even ones after them the confirmation. The count was
        // asserted to be 15, so i + 1 reaches 14 at most. i / 2 numbers the answers from 0: 1
        // gives 0 and 13 gives 6.
        for (std::size_t i = 1; i < screens.size(); i += 2) {
            EXPECT_TRUE(same_screen(screens[i], main_screen(tool))) << "answer " << i / 2;
            EXPECT_TRUE(same_screen(screens[i + 1], exit_confirmation(tool))) << "answer " << i / 2;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, Program, testing::ValuesIn(tools()), tool_name);

// Dialogs called directly over the main screen, as the tools' actions call them.
class Dialogs : public testing::TestWithParam<ToolCase> {
  protected:
    // The profile is chosen first, then the defaults are set, and only then is the screen drawn
    // from them. The copy comes last, so it holds the finished main screen with no dialog on it.
    void SetUp() override {
        halvern::use_profile(*GetParam().profile);
        halvern::set_defaults();
        pc::textmode(pc::C80);
        halvern::display_header();
        halvern::display_menu();
        halvern::display_status();
        before = pc::screen();
    }

    pc::ScriptFrontend keys;
    // The main screen as SetUp left it. Expected dialogs are laid over a copy of it, so it stays
    // the same through a test's loop.
    pc::Screen before;
};

// One message dialog: the call that shows it, and the title, body and tones it must produce.
struct MessageCase {
    std::string_view what;
    std::function<std::int16_t()> show;
    BoxText title;
    std::vector<BoxText> body;
    std::vector<pc::Tone> tones;
};

// Builds the list from what the tool has: an empty filename prompt leaves out FILE ERROR and an
// empty complete title leaves out the download message. COMMUNICATION ERROR is in every list, so a
// loop over it never passes by doing nothing.
std::vector<MessageCase> message_dialogs(const ToolCase& tool) {
    const std::vector<pc::Tone> error_beep{{250, 500}};
    std::vector<MessageCase> cases;
    if (!tool.filename_prompt.empty()) {
        cases.push_back(
            {"FILE ERROR",
             halvern::file_error,
             {15, 2, " FILE ERROR "},
             {{3, 6, "Specified file could not be opened."}, {7, 7, "Check output data filename."}},
             error_beep});
    }
    // Both the body and the beep of this dialog differ from tool to tool.
    cases.push_back({"COMMUNICATION ERROR",
                     halvern::communication_error,
                     {10, 2, " COMMUNICATION ERROR "},
                     tool.communication_error,
                     tool.communication_error_beeps ? error_beep : std::vector<pc::Tone>{}});
    if (!tool.complete_title.text.empty()) {
        cases.push_back({"download complete",
                         halvern::download_complete,
                         tool.complete_title,
                         {{12, 7, "Download complete!"}},
                         {{1000, 100}}});
    }
    return cases;
}

// The exit confirmation is shown first and refused with 'n', which leaves its box on the screen;
// 'x' then ends the message. Since the expected screen starts from the one before any dialog, a
// remnant of the earlier box counts as a difference.
TEST_P(Dialogs, EachMessageDialogReplacesTheDialogBeforeItAndBeepsAsItShould) {
    for (const MessageCase& message : message_dialogs(GetParam())) {
        SCOPED_TRACE(message.what);
        pc::ScriptFrontend script;
        script.keys("nx");
        EXPECT_EQ(halvern::exit_to_DOS(), 0);  // a dialog already on the screen
        EXPECT_EQ(message.show(), 0);
        EXPECT_EQ(script.keys_left(), 0u);

        ExpectedScreen e(before);
        dialog(e, message.title, message.body, "Press any key to continue...");
        // Index 0 is the exit confirmation and index 1 the message.
        ASSERT_EQ(script.screens().size(), 2u);
        EXPECT_TRUE(same_screen(script.screens()[1], e));
        EXPECT_EQ(script.tones(), message.tones);
    }
}

// The order of the calls that reach the speaker and the keyboard.
class CallLog final : public pc::Frontend {
  public:
    // The front end in use is remembered before this one replaces it. The script is held by
    // reference and must outlive the log, so declare it first.
    explicit CallLog(pc::ScriptFrontend& script) : script_(script), previous_(&pc::frontend()) {
        pc::set_frontend(this);
    }
    // Locals are destroyed in reverse order, so a log declared after its script hands the front
    // end back while the script still exists.
    ~CallLog() override { pc::set_frontend(previous_); }
    // A copy would restore the previous front end a second time when destroyed.
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // Key calls are logged and then answered by the script, so the dialog still gets its key.
    int next_key() override {
        calls.push_back("getch");
        return script_.next_key();
    }
    bool key_waiting() override {
        calls.push_back("kbhit");
        return script_.key_waiting();
    }
    // Tones and delays are only logged. Nothing sounds or waits, and the script records no tone.
    void tone_on(unsigned hertz) override { calls.push_back("sound " + std::to_string(hertz)); }
    void tone_off() override { calls.push_back("nosound"); }
    void sleep(unsigned ms) override { calls.push_back("delay " + std::to_string(ms)); }

    std::vector<std::string> calls;

  private:
    pc::ScriptFrontend& script_;
    pc::Frontend* previous_;
};

// A dialog with one tone must give exactly sound, delay, nosound, getch, and a silent one getch
// alone. The key is in the script from the start, so reading it too early would be possible and
// would show in the order. The exact comparison also rules out a kbhit.
TEST_P(Dialogs, TheKeyIsReadOnlyWhenTheToneHasEnded) {
    for (const MessageCase& message : message_dialogs(GetParam())) {
        SCOPED_TRACE(message.what);
        pc::ScriptFrontend script;
        script.keys("x");
        CallLog log(script);
        message.show();
        std::vector<std::string> expected;
        for (const pc::Tone& tone : message.tones) {
            expected.insert(expected.end(),
                            {"sound " + std::to_string(tone.hertz),
                             "delay " + std::to_string(tone.milliseconds), "nosound"});
        }
        expected.push_back("getch");
        EXPECT_EQ(log.calls, expected);
    }
}

// The dialog takes the 0 and leaves the scan code, as the one key left shows. Whoever reads next
// gets that code, here the direct getch.
TEST_P(Dialogs, AnExtendedKeyEndsAMessageDialogWithItsFirstCodeOnly) {
    for (const MessageCase& message : message_dialogs(GetParam())) {
        SCOPED_TRACE(message.what);
        pc::ScriptFrontend script;
        script.extended(pc::scan::up);
        message.show();
        EXPECT_EQ(script.keys_left(), 1u);
        EXPECT_EQ(pc::getch(), pc::scan::up);
    }
}

// What reaches the front end around a failure dialog's key: its reason, told beside the screen.
class ReasonLog final : public pc::Frontend {
  public:
    // Installs itself and hands back as CallLog does, with the same need for the script to outlive
    // it.
    explicit ReasonLog(pc::ScriptFrontend& script) : script_(script), previous_(&pc::frontend()) {
        pc::set_frontend(this);
    }
    ~ReasonLog() override { pc::set_frontend(previous_); }
    ReasonLog(const ReasonLog&) = delete;
    ReasonLog& operator=(const ReasonLog&) = delete;

    int next_key() override {
        calls.push_back("getch");
        return script_.next_key();
    }
    // Tones, sleeps and key polls are left out of the log, so the same expected list serves tools
    // whose dialog beeps and tools whose dialog is silent.
    bool key_waiting() override { return script_.key_waiting(); }
    void tone_on(unsigned) override {}
    void tone_off() override {}
    void sleep(unsigned) override {}
    // The text is copied into the log, since a view need not stay valid after the call.
    void reason(std::string_view text) override { calls.push_back("reason " + std::string(text)); }
    void reason_done() override { calls.push_back("reason done"); }

    std::vector<std::string> calls;

  private:
    pc::ScriptFrontend& script_;
    pc::Frontend* previous_;
};

// COMMUNICATION ERROR tells what is wrong with the selected port as the exit would, else that
// nothing answered on it; FILE ERROR the name as opened and the system's error, which the exit
// tells too. The title before comes back once the key has been read.
TEST_P(Dialogs, AFailureDialogTellsWhyWhileItWaitsForTheKey) {
    // Reports are kept outside the fixture. Emptying them first keeps what an earlier test left
    // out of the final comparison.
    pc::take_exit_reports();
    // Each call gets a new script with one key and a new log, so the lists do not mix. The calls
    // are copied out before the log is destroyed.
    const auto told = [](const std::function<std::int16_t()>& show) {
        pc::ScriptFrontend script;
        script.keys("x");
        ReasonLog log(script);
        show();
        return log.calls;
    };
    using Calls = std::vector<std::string>;
    const std::string com1 = pc::com_port_label(1);
    EXPECT_EQ(told(halvern::communication_error),
              (Calls{"reason no answer on " + com1, "getch", "reason done"}));
    // A known trouble takes the place of the "no answer" text.
    pc::set_port_trouble(com1, "in use by another program");
    EXPECT_EQ(told(halvern::communication_error),
              (Calls{"reason " + com1 + ": in use by another program", "getch", "reason done"}));
    // COM1's trouble is still set at this point, so the answer for COM2 shows that another port's
    // trouble is not told.
    halvern::base = 0x2F8;  // the port selected is the one told
    EXPECT_EQ(told(halvern::communication_error),
              (Calls{"reason no answer on " + pc::com_port_label(2), "getch", "reason done"}));
    // Port trouble is not reset by SetUp, so it is cleared here for the tests that follow. The
    // reports are emptied again so that the file's error will be the only one.
    pc::clear_port_trouble(com1);
    pc::take_exit_reports();
    // A tool without a filename prompt has no FILE ERROR dialog to check.
    if (GetParam().filename_prompt.empty()) return;

    // Append mode creates a missing file but not a missing directory, so this open fails with the
    // system's "No such file or directory".
    EXPECT_EQ(pc::fopen("/nonexistent-halvern/FREQ.DAT", "at"), nullptr);
    const std::string why = "/nonexistent-halvern/FREQ.DAT: No such file or directory";
    EXPECT_EQ(told(halvern::file_error), (Calls{"reason " + why, "getch", "reason done"}));
    // Showing the reason in the dialog does not use the report up: it is still there for the exit,
    // and just once.
    EXPECT_EQ(pc::take_exit_reports(), std::vector<std::string>{why});
}

// A fixture of its own lets these tests be instantiated with fewer tools than Dialogs, while SetUp
// stays the same.
class Confirmation : public Dialogs {};

// The confirmation shares its title with the download message. Each pass draws over the box of the
// pass before and must give the same screen. The key 0 stands for the first code of an extended
// key, which counts as a refusal.
TEST_P(Confirmation, DownloadConfirmationTakesOnlyY) {
    const ToolCase& tool = GetParam();
    ExpectedScreen e(before);
    dialog(e, tool.complete_title,
           {{14, 5, "Are you sure?"},
            {7, 7, "Press 'Y' to download data,"},
            {7, 8, "or any other key to cancel."}},
           "Enter Selection...");
    for (const int key : std::vector<int>{'Y', 'y', 'n', 'N', 13, 27, 0}) {
        pc::ScriptFrontend script;
        script.key(key);
        const bool yes = key == 'Y' || key == 'y';
        EXPECT_EQ(halvern::confirm_download(), yes ? 1 : 0) << key;
        EXPECT_TRUE(same_screen(script.last_screen(), e)) << key;
        EXPECT_TRUE(script.tones().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, Dialogs, testing::ValuesIn(tools()), tool_name);
// Only tools with a complete title have a download to confirm.
INSTANTIATE_TEST_SUITE_P(Tools, Confirmation, testing::ValuesIn(tools_with([](const ToolCase& t) {
                             return !t.complete_title.text.empty();
                         })),
                         tool_name);

// The expected screen copies the cells before the footer is drawn, so everything outside row 25
// must stay as the status bar left it.
TEST(Footer, CoversTheStatusBarsLastRowInRed) {
    halvern::use_profile(tracel20::profile);
    halvern::set_defaults();
    pc::textmode(pc::C80);
    halvern::display_status();
    ExpectedScreen e(pc::screen());
    halvern::display_footer();
    // The text is 48 characters long, so starting at column 17 it ends at 64 and leaves 16 red
    // cells on either side.
    e.fill(1, 25, 80, 25, RED)
        .text(17, 25, YELLOW, RED, "<ESC> = suspend logging, and return to main menu");
    EXPECT_TRUE(same_screen(pc::screen(), e));
}

}  // namespace
}  // namespace shell_test

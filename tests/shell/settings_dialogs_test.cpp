// The settings dialogs, reached from the main menu: their screens, the keys each accepts and
// ignores, the status bar afterwards, and whether the UART is programmed again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/keys.hpp"
#include "settings/settings.hpp"
#include "tests/shell/tool_cases.hpp"
#include "tests/support/harness.hpp"

namespace shell_test {
namespace {

constexpr int enter = 13;
constexpr int esc = 27;

// The program from its title screen to the menu key `entry`, then `keys`, then the exit.
struct DialogRun {
    // All keys are queued before the program runs. A dialog that takes one key more or fewer than
    // expected shifts the rest, so tests assert ran before they look at any screen.
    DialogRun(const ToolCase& tool, char entry, const std::vector<int>& keys)
        : program(*tool.profile) {
        program.keys.keys(" ").key(entry);
        for (const int key : keys) program.keys.key(key);
        program.keys.key(tool.exit_key).keys("y");
        ran = program.run();
    }
    // Numbered by key wait: 0 is the title, 1 the main menu, 2 the freshly opened dialog, and each
    // key given to the dialog adds one. at() throws if the program stopped short of that wait.
    const pc::Screen& screen(std::size_t wait) const { return program.keys.screens().at(wait); }
    // The main screen after the dialog, the second to last key wait.
    const pc::Screen& after() const {
        const auto& screens = program.keys.screens();
        // The last wait is for the "y" that confirms the exit; the one before it is the main
        // screen waiting for the exit key.
        return screens.at(screens.size() - 2);
    }

    harness::Program program;
    bool ran = false;
};

// The dialog is drawn over the main screen, so comparing the whole screen also proves that nothing
// around the box was disturbed.
ExpectedScreen port_dialog(const ToolCase& tool) {
    ExpectedScreen e = main_screen(tool);
    dialog(e, {11, 2, " SELECT SERIAL PORT "},
           {{16, 5, "<1>  COM1"}, {16, 6, "<2>  COM2"}, {16, 7, "<3>  COM3"}, {16, 8, "<4>  COM4"}},
           "Enter Selection...");
    return e;
}

// Besides speed and format, both modem lines must be off once the port is programmed.
void expect_8n1_at(const pc::PeerBackend& line, std::uint32_t bits_per_second) {
    EXPECT_EQ(line.params(), (pc::LineParams{bits_per_second, 8, 'N', 1}));
    EXPECT_FALSE(line.dtr());
    EXPECT_FALSE(line.rts());
}

class PortDialog : public testing::TestWithParam<ToolCase> {};

TEST_P(PortDialog, ChoosesEachPortAndProgramsItsUart) {
    const ToolCase& tool = GetParam();
    const std::vector<std::string> texts{"COM1", "COM2", "COM3", "COM4"};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(texts[n - 1]);
        // The braces make a list of one key code, '1' to '4', not a vector of that many elements.
        DialogRun run(tool, '1', {'0' + n});
        ASSERT_TRUE(run.ran);
        EXPECT_TRUE(same_screen(run.screen(2), port_dialog(tool)));
        EXPECT_TRUE(same_screen(run.after(), main_screen_with(tool, 0, texts[n - 1])));
        // COM1 is already programmed once at start-up, so choosing it again makes two; any other
        // port sees its first programming here.
        EXPECT_EQ(run.program.line_on(n).configurations(), n == 1 ? 2 : 1);
        expect_8n1_at(run.program.line_on(n), tool.bits_per_second);
        // Starts at 2 because COM1 carries the start-up programming whatever is chosen.
        for (int other = 2; other <= 4; ++other) {
            if (other != n) {
                EXPECT_EQ(run.program.line_on(other).configurations(), 0);
            }
        }
    }
}

TEST_P(PortDialog, IgnoresOtherKeysWithoutASign) {
    const ToolCase& tool = GetParam();
    // 0 followed by a scan code is how an extended key arrives; neither half may be taken for a
    // choice.
    DialogRun run(tool, '1', {'0', '5', 'a', esc, ' ', 0, pc::scan::f1, '3'});
    ASSERT_TRUE(run.ran);
    // Wait 2 precedes the '0' and wait 9 precedes the '3', so these seven screens show the dialog
    // after each of the seven ignored keys.
    for (std::size_t wait = 3; wait <= 9; ++wait) {
        EXPECT_EQ(run.screen(wait), run.screen(2)) << "key wait " << wait;
    }
    EXPECT_TRUE(same_screen(run.after(), main_screen_with(tool, 0, "COM3")));
    // The I/O base of COM3; the global keeps its value after the program has ended.
    EXPECT_EQ(halvern::base, 0x3E8);
}

TEST_P(PortDialog, EnterKeepsThePortAndProgramsItAgain) {
    const ToolCase& tool = GetParam();
    DialogRun run(tool, '1', {enter});
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(same_screen(run.after(), main_screen(tool)));
    // Once at start-up and once on leaving the dialog, although the port hasn't changed.
    EXPECT_EQ(run.program.line_on(1).configurations(), 2);
    expect_8n1_at(run.program.line_on(1), tool.bits_per_second);
}

INSTANTIATE_TEST_SUITE_P(Tools, PortDialog, testing::ValuesIn(tools()), tool_name);

class RateDialog : public testing::TestWithParam<ToolCase> {};

TEST_P(RateDialog, ChoosesEachRateAndProgramsTheUart) {
    const ToolCase& tool = GetParam();
    ExpectedScreen shown = main_screen(tool);
    dialog(shown, {12, 2, " SELECT DATA RATE "},
           {{14, 5, "<1>  9600 bps"},
            {14, 6, "<2>  4800 bps"},
            {14, 7, "<3>  2400 bps"},
            {14, 8, "<4>  1200 bps"},
            {14, 9, "<5>  300 bps"}},
           "Enter Selection...");
    struct Choice {
        int key;
        std::string text;
        std::uint32_t bits_per_second;
    };
    // " 300" is padded to the width of the four-digit rates. Enter keeps the current rate, which
    // is the default 9600.
    const std::vector<Choice> choices{{'1', "9600", 9600}, {'2', "4800", 4800},
                                      {'3', "2400", 2400}, {'4', "1200", 1200},
                                      {'5', " 300", 300},  {enter, "9600", 9600}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.key);
        // Four ignored keys come first: the digits just outside 1 to 5, a letter and ESC. The
        // choice is therefore made at wait 6.
        DialogRun run(tool, tool.rate_key, {'0', '6', 'a', esc, choice.key});
        ASSERT_TRUE(run.ran);
        EXPECT_TRUE(same_screen(run.screen(2), shown));
        for (std::size_t wait = 3; wait <= 6; ++wait) EXPECT_EQ(run.screen(wait), run.screen(2));
        EXPECT_TRUE(same_screen(run.after(), main_screen_with(tool, tool.rate_panel, choice.text)));
        // Start-up plus this dialog, and Enter counts as well even though the rate stays the same.
        EXPECT_EQ(run.program.line.configurations(), 2);
        expect_8n1_at(run.program.line, choice.bits_per_second);
    }
}

// A rate_key of 0 marks a tool without this dialog.
INSTANTIATE_TEST_SUITE_P(Tools, RateDialog, testing::ValuesIn(tools_with([](const ToolCase& t) {
                             return t.rate_key != 0;
                         })),
                         tool_name);

class AddressDialog : public testing::TestWithParam<ToolCase> {};

// Takes the low byte only and always gives two capital digits: 0x9E is split into 9 and 14 and
// becomes "9E".
std::string hex2(int value) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0x0F], digits[value & 0x0F]};
}

TEST_P(AddressDialog, ShowsTheSixteenAddressesInTwoColumns) {
    const ToolCase& tool = GetParam();
    DialogRun run(tool, tool.address_key, {enter});
    ASSERT_TRUE(run.ran);
    std::vector<std::string> lines;
    for (int k = 0; k < 8; ++k) {
        // substr(1) drops the leading zero of the selection digit: hex2(10) is "0A", so the key
        // shown is "A". With a base of 0x80 the line for k = 2 pairs <2> 82 with <A> 8A.
        lines.push_back("<" + hex2(k).substr(1) + ">  " + hex2(tool.address_base + k) +
                        "            <" + hex2(k + 8).substr(1) + ">  " +
                        hex2(tool.address_base + k + 8));
    }
    std::vector<BoxText> body;
    for (int k = 0; k < 8; ++k) body.push_back({8, 4 + k, lines[static_cast<std::size_t>(k)]});
    ExpectedScreen shown = main_screen(tool);
    dialog(shown, {10, 2, tool.address_title}, body, "Enter Selection...");
    EXPECT_TRUE(same_screen(run.screen(2), shown));
    const std::string first = hex2(tool.address_base);
    // Reads the first line back at fixed screen coordinates, independent of the dialog helper that
    // built the expected screen. Its width is 5 + 2 + 12 + 5 + 2 = 26.
    EXPECT_EQ(run.screen(2).text(28, 10, 26),
              "<0>  " + first + "            <8>  " + hex2(tool.address_base + 8));
}

TEST_P(AddressDialog, TakesDigitsAndEitherCaseOfAToFLeavingTheUartAlone) {
    const ToolCase& tool = GetParam();
    // Second values are offsets from the tool's base address. Enter stands for offset 0 because
    // the default address is the base itself.
    const std::vector<std::pair<int, int>> choices{{'0', 0},  {'9', 9},  {'A', 10},
                                                   {'a', 10}, {'c', 12}, {'C', 12},
                                                   {'F', 15}, {'f', 15}, {enter, 0}};
    for (const auto& [key, offset] : choices) {
        SCOPED_TRACE(key);
        // G is the first letter past the hex digits, tried in both cases. Six ignored keys put the
        // real choice at wait 8.
        DialogRun run(tool, tool.address_key, {'G', 'g', '-', esc, 0, pc::scan::f1, key});
        ASSERT_TRUE(run.ran);
        for (std::size_t wait = 3; wait <= 8; ++wait) EXPECT_EQ(run.screen(wait), run.screen(2));
        EXPECT_TRUE(same_screen(run.after(), main_screen_with(tool, tool.address_panel,
                                                              hex2(tool.address_base + offset))));
        EXPECT_EQ(halvern::address, tool.address_base + offset);
        EXPECT_EQ(run.program.line.configurations(), 1);  // only the one at start-up
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, AddressDialog, testing::ValuesIn(tools_with([](const ToolCase& t) {
                             return t.address_key != 0;
                         })),
                         tool_name);

class FilenameDialog : public testing::TestWithParam<ToolCase> {};

// Enter is appended here, so an empty text is a bare Enter.
std::vector<int> typed(std::string_view text) {
    std::vector<int> keys(text.begin(), text.end());
    keys.push_back(enter);
    return keys;
}

TEST_P(FilenameDialog, ShowsAnEmptyFieldOnARedBandAndStoresTheNameInCapitals) {
    const ToolCase& tool = GetParam();
    DialogRun run(tool, tool.filename_key, typed("data.txt"));
    ASSERT_TRUE(run.ran);

    ExpectedScreen shown = main_screen(tool);
    dialog(shown, {9, 2, " SELECT OUTPUT FILENAME "},
           {{8, 4, "Enter new output filename:"},
            {9, 6, "Full path specification"},
            {15, 7, "is optional."}},
           tool.filename_prompt);
    // The black field covers columns 3 to 78, which is 76 cells: 75 characters and one more for
    // the cursor behind them.
    shown.fill(1, 15, 80, 17, RED).fill(3, 16, 78, 16, BLACK);
    EXPECT_TRUE(same_screen(run.screen(2), shown));
    EXPECT_EQ(run.screen(2).cursor, pc::Cursor::normal);
    EXPECT_EQ(run.screen(2).cursor_column, 3);
    EXPECT_EQ(run.screen(2).cursor_row, 16);

    // The echo stays in small letters; capitals appear only once the name is stored.
    shown.text(3, 16, YELLOW, BLACK, "data.txt");  // the echo, just before Enter
    // Eight characters after wait 2, the program is waiting for the Enter.
    EXPECT_TRUE(same_screen(run.screen(2 + 8), shown));

    EXPECT_TRUE(same_screen(run.after(), main_screen_with(tool, tool.filename_panel, "DATA.TXT")));
    // The dialog turns the cursor on for typing and must hide it again on the way out.
    EXPECT_EQ(run.after().cursor, pc::Cursor::hidden);
    EXPECT_EQ(std::string(halvern::filename.data()), "DATA.TXT");
    EXPECT_EQ(run.program.line.configurations(), 1);
}

TEST_P(FilenameDialog, KeepsTheNameOnAnEmptyEntryAndShowsItsLast25Characters) {
    const ToolCase& tool = GetParam();
    const std::string default_name =
        tool.defaults.at(static_cast<std::size_t>(tool.filename_panel));
    // Exactly the longest name that fits: 27 characters of path, 44 of name and 4 of extension
    // make 75.
    const std::string name75 = "c:\\halvern\\frequency\\lists\\" + std::string(44, 'x') + ".dat";
    struct Entry {
        std::string typed;
        std::string stored;
        std::string shown;
    };
    // The lengths sit around the panel's 25 characters: 25 is shown whole, while 30 loses its
    // first five and starts at F. The 80-character entry is first cut to 75, so its tail is 21 X
    // and ".DAT", without the surplus digits.
    const std::vector<Entry> entries{
        {"", default_name, default_name},
        {"abcdefghijklmnopqrstuvwxy", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"abcdefghijklmnopqrstuvwxyz1234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
         "FGHIJKLMNOPQRSTUVWXYZ1234"},
        {name75 + "12345", "C:\\HALVERN\\FREQUENCY\\LISTS\\" + std::string(44, 'X') + ".DAT",
         std::string(21, 'X') + ".DAT"},
        {"Mixed-Case_1.Txt", "MIXED-CASE_1.TXT", "MIXED-CASE_1.TXT"},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.typed);
        DialogRun run(tool, tool.filename_key, typed(entry.typed));
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(std::string(halvern::filename.data()), entry.stored);
        EXPECT_TRUE(
            same_screen(run.after(), main_screen_with(tool, tool.filename_panel, entry.shown)));
    }
}

TEST_P(FilenameDialog, TakesNoMoreThan75Characters) {
    const ToolCase& tool = GetParam();
    DialogRun run(tool, tool.filename_key, typed(std::string(80, 'a')));
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(std::string(halvern::filename.data()), std::string(75, 'A'));
    // The five surplus characters are still read, each at a key wait of its own, so the wait for
    // Enter is number 2 + 80.
    const pc::Screen& full = run.screen(2 + 80);  // every key typed, Enter not yet
    // The 76th cell must stay blank: the surplus characters are neither stored nor echoed.
    EXPECT_EQ(full.text(3, 16, 76), std::string(75, 'a') + " ");
}

// Tools without a filename dialog have a filename_key of 0 and are left out.
INSTANTIATE_TEST_SUITE_P(Tools, FilenameDialog, testing::ValuesIn(tools_with([](const ToolCase& t) {
                             return t.filename_key != 0;
                         })),
                         tool_name);

}  // namespace
}  // namespace shell_test

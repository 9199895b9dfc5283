// KESTRINE's mode and frequency dialogs, the whole program: keys typed, a Kestrine board on
// COM1, the screens a person sees, the bytes on the wire and what the receiver was tuned to.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/kestrine.hpp"
#include "platform/console/screen.hpp"
#include "tests/support/harness.hpp"
#include "tools/KESTRINE/profile.hpp"

namespace {

using instruments::KestrineSettings;
using instruments::Receiver;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t am = 0x02, nfm = 0x05, wfm = 0x06;

// Frame layout: FE FE, the address it is for (80, the board), the sender (E0, the tool), command
// and data, then FD.
const Bytes identification{0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x09, 0xFD};
const Bytes remote_on{0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x02, 0xFD};
const Bytes nfm_request{0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x05, 0xFD};
// Five packed decimal bytes with the lowest pair first: 00 00 55 62 01 reads backwards as 01 62 55
// 00 00, which is 162,550,000 Hz.
const Bytes default_frequency{0xFE, 0xFE, 0x80, 0xE0, 0x05, 0x00, 0x00, 0x55, 0x62, 0x01, 0xFD};
// One configuration is these four steps in this order. The tests index sent() by it: 0
// identification, 1 remote, 2 mode, 3 frequency.
const std::vector<Bytes> default_configuration{identification, remote_on, nfm_request,
                                               default_frequency};

// Nothing on the line: no bus, no echo, no answer.
struct NoBoard final : instruments::Instrument {
    std::string_view name() const override { return "nothing"; }
    // Drops the byte without even an echo. This differs from Echo::none, where the board still
    // hears the frame and can answer.
    void receive(std::uint8_t, instruments::Output&) override {}
};

// The bytes the tool sent, cut into frames after each FD.
std::vector<Bytes> frames(const Bytes& wire) {
    // Starts with one empty frame so that back() is valid for the first byte. Each FD opens
    // another, and the one left empty at the end is dropped. Bytes after the last FD stay as an
    // unfinished frame, and an empty wire gives no frames.
    std::vector<Bytes> result(1);
    for (const std::uint8_t b : wire) {
        result.back().push_back(b);
        if (b == 0xFD) result.emplace_back();
    }
    if (result.back().empty()) result.pop_back();
    return result;
}

// Lets failed runs be compared as plain bytes. Three tries that each stop after FE have no FD
// between them, so frames() would return them as a single frame.
Bytes joined(const std::vector<Bytes>& frames) {
    Bytes wire;
    for (const Bytes& f : frames) wire.insert(wire.end(), f.begin(), f.end());
    return wire;
}

// The status bar's mode and frequency values.
std::string mode_shown(const pc::Screen& s) {
    // Column, row, length. The value is right-aligned in three cells, so AM reads " AM".
    return s.text(56, 25, 3);
}
std::string frequency_shown(const pc::Screen& s) {
    // Nine cells hold four whole digits, the point and four decimals. A leading zero is shown as a
    // space, as in " 162.5500" against "1200.0000".
    return s.text(66, 25, 9);
}

bool communication_error_shown(const pc::Screen& s) {
    return s.text(30, 8, 21) == " COMMUNICATION ERROR " &&
           s.text(30, 11, 22) == "Unable to communicate.";
}

// One program run against one line. The keys start after the title screen's key and end with
// the exit through the main menu.
class Session {
  public:
    explicit Session(KestrineSettings settings = {}) : board(std::move(settings)) {
        // Runs inside the board while the program is still configuring, so it catches the prompt
        // at the moment the receiver changes. The callback holds `this`, so a Session must stay
        // where it was built.
        board.on_change([this](const Receiver&) { prompt_at_change.push_back(prompt_line()); });
    }
    // The default board is built but not connected here. `line` is kept by pointer and must
    // outlive the Session.
    explicit Session(instruments::Instrument& line) : board({}), other_(&line) {}

    // Has to be called before the accessors below, which read the program it creates. A second
    // call replaces that program and ends the references they gave out, while the board keeps its
    // state.
    bool keys(std::string_view typed) {
        program_.emplace(kestrine::profile, other_ ? *other_ : board);
        // The space leaves the title screen. After the test's keys, 6 chooses the exit in the main
        // menu and y confirms it, so `typed` must end back at that menu.
        program_->keys.keys(" ").keys(typed).keys("6y");
        return program_->run();
    }
    std::vector<Bytes> sent() const { return frames(wire()); }
    const Bytes& wire() const { return program_->line.from_pc(); }
    // One screen for each wait for a key: 0 is the title, 1 the main menu, 2 the first dialog. The
    // last one waits for the y, so the one before it is the menu waiting for the 6.
    const std::vector<pc::Screen>& screens() const { return program_->keys.screens(); }
    // The main menu as it stood when the exit was chosen.
    const pc::Screen& at_exit() const { return screens()[screens().size() - 2]; }
    // Counts waits, not dialogs: an error box that is left with a single key counts once.
    int errors_shown() const {
        int n = 0;
        for (const pc::Screen& s : screens()) n += communication_error_shown(s) ? 1 : 0;
        return n;
    }
    const std::vector<pc::Tone>& tones() const { return program_->keys.tones(); }

    instruments::Kestrine board;
    std::vector<std::string> prompt_at_change;  // the dialog's prompt line at each change

  private:
    // Row 13 of the dialog box, with a mark for every cell that is not white on red.
    static std::string prompt_line() {
        std::string line;
        // Columns 22 to 59 are 38 cells: the 23 characters of "Configuring Receiver..." and 15
        // blanks.
        for (int column = 22; column <= 59; ++column) {
            const pc::Cell& cell = pc::screen().at(column, 19);
            // The background colour sits above the foreground in the attribute. Marking a wrong
            // colour with '!' lets one string comparison check both text and colours.
            line += cell.attr == (pc::RED << 4 | pc::WHITE) ? cell.ch : '!';
        }
        return line;
    }
    // Null means that the Session's own board is on the line.
    instruments::Instrument* other_ = nullptr;
    std::optional<harness::Program> program_;
};

TEST(ConfigureReceiver, SendsTheDefaultConfigurationWhenTheModeIsKept) {
    Session run;
    ASSERT_TRUE(run.keys("4\r"));
    EXPECT_EQ(run.sent(), default_configuration);
    // Mode, filter, frequency. The mode request carries no filter byte, and the board then has
    // filter 1.
    EXPECT_EQ(run.board.receiver(), (Receiver{nfm, 1, 162'550'000}));
    // Two changes, one for the mode and one for the frequency, both with the prompt still on the
    // screen.
    EXPECT_EQ(run.prompt_at_change,
              (std::vector<std::string>(2, "Configuring Receiver...               ")));
    EXPECT_EQ(run.errors_shown(), 0);
    EXPECT_EQ(mode_shown(run.at_exit()), "NFM");
    EXPECT_EQ(frequency_shown(run.at_exit()), " 162.5500");
}

TEST(ConfigureReceiver, ModeDialogShowsItsChoicesAndIgnoresOtherKeys) {
    Session run;
    // The literal is split because a hex escape takes all the hex digits that follow: "\x1b3"
    // would be one character instead of Esc and 3.
    ASSERT_TRUE(
        run.keys("4x0\x1b"
                 "3"));
    // Screen 2 is the dialog before its first key. Screens 3 to 5 are the waits after x, 0 and
    // Esc.
    const pc::Screen& dialog = run.screens()[2];
    EXPECT_EQ(dialog.text(30, 8, 22), " SELECT RECEIVER MODE ");
    EXPECT_EQ(dialog.at(30, 8).attr, pc::BLACK << 4 | pc::YELLOW);
    EXPECT_EQ(dialog.text(37, 11, 7), "<1>  AM");
    EXPECT_EQ(dialog.text(37, 12, 8), "<2>  NFM");
    EXPECT_EQ(dialog.text(37, 13, 8), "<3>  WFM");
    EXPECT_EQ(dialog.at(37, 13).attr, pc::RED << 4 | pc::YELLOW);
    EXPECT_EQ(dialog.text(22, 19, 18), "Enter Selection...");
    EXPECT_EQ(dialog.at(22, 19).attr, pc::RED << 4 | pc::WHITE);
    // "x", "0" and Esc change nothing on the screen.
    for (std::size_t i = 3; i <= 5; ++i) EXPECT_EQ(run.screens()[i], dialog) << i;
    EXPECT_EQ(run.sent().size(), 4u);
    // Frame 2 is the mode request, and its data byte 06 is WFM.
    EXPECT_EQ(run.sent()[2], (Bytes{0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x06, 0xFD}));
    EXPECT_EQ(mode_shown(run.at_exit()), "WFM");
}

TEST(ConfigureReceiver, EnterSendsEverythingAgainWithTheCurrentValues) {
    Session run;
    ASSERT_TRUE(
        run.keys("41"
                 "5144.8\r"
                 "4\r"
                 "5\r"));
    const std::vector<Bytes> sent = run.sent();
    // Four configurations of four frames: AM chosen, a new frequency, then Enter alone in each
    // dialog.
    ASSERT_EQ(sent.size(), 16u);
    const Bytes am_request{0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x02, 0xFD};
    // 144.8 MHz is 01 44 80 00 00, sent lowest pair first.
    const Bytes new_frequency{0xFE, 0xFE, 0x80, 0xE0, 0x05, 0x00, 0x00, 0x80, 0x44, 0x01, 0xFD};
    // The first run, frames 0 to 3, is left out because it still carried the default frequency.
    // From frame 4 on, all runs are alike.
    for (std::size_t run_start : {4u, 8u, 12u}) {
        EXPECT_EQ(sent[run_start], identification);
        EXPECT_EQ(sent[run_start + 1], remote_on);
        EXPECT_EQ(sent[run_start + 2], am_request);
        EXPECT_EQ(sent[run_start + 3], new_frequency);
    }
    EXPECT_EQ(sent[3], default_frequency);
    EXPECT_EQ(run.board.receiver(), (Receiver{am, 1, 144'800'000}));
    EXPECT_EQ(mode_shown(run.at_exit()), " AM");
    EXPECT_EQ(frequency_shown(run.at_exit()), " 144.8000");
}

// A step that fails three times: one silent COMMUNICATION ERROR, nothing further sent, and
// the dialog's setting back as it was.
struct Failure {
    const char* what;
    KestrineSettings board;
    // All that goes out, retries included, until the tool gives up.
    std::vector<Bytes> sent;
};

std::vector<Failure> failures() {
    KestrineSettings at_81;
    // The tool calls address 80, so this board echoes the identification request but does not
    // answer it.
    at_81.address = 0x81;
    KestrineSettings other_identity;
    other_identity.identity = "KSX";
    KestrineSettings bad_digit;
    // A in the low half is no decimal digit. This spoils the first digit byte and the next case
    // the second, so both have to be checked.
    bad_digit.identity_digits = {0x9A, 0x00};
    KestrineSettings bad_low_digit;
    bad_low_digit.identity_digits = {0x01, 0x0A};
    KestrineSettings wrong_echo;
    wrong_echo.echo = instruments::Echo::wrong;
    KestrineSettings no_echo;
    no_echo.echo = instruments::Echo::none;
    KestrineSettings refuse_mode;
    refuse_mode.refuse_mode = true;
    // The echo is compared byte by byte before the next byte is sent, so a bad echo stops each try
    // after its first FE.
    const Bytes first_byte{0xFE};
    const Bytes wfm_request{0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x06, 0xFD};
    return {
        {"board at 81", at_81, {identification, identification, identification}},
        {"identity KSX", other_identity, {identification, identification, identification}},
        {"digit byte 9A", bad_digit, {identification, identification, identification}},
        {"digit byte 0A", bad_low_digit, {identification, identification, identification}},
        {"wrong echo", wrong_echo, {first_byte, first_byte, first_byte}},
        {"no echo", no_echo, {first_byte, first_byte, first_byte}},
        {"NG to set mode",
         refuse_mode,
         {identification, remote_on, wfm_request, wfm_request, wfm_request}},
    };
}

TEST(ConfigureReceiver, FailedStepShowsOneSilentErrorAndPutsTheOldModeBack) {
    for (const Failure& failure : failures()) {
        // A new Session for each failure, so no board or setting carries over.
        Session run(failure.board);
        ASSERT_TRUE(run.keys("43 ")) << failure.what;  // WFM; any key ends the error dialog
        // A retry repeats the failing frame alone. With the mode refused, identification and
        // remote go out once and the mode request three times.
        EXPECT_EQ(run.wire(), joined(failure.sent)) << failure.what;
        EXPECT_EQ(run.errors_shown(), 1) << failure.what;
        // Title, menu, mode dialog, then the error box.
        EXPECT_TRUE(communication_error_shown(run.screens()[3])) << failure.what;
        EXPECT_TRUE(run.tones().empty()) << failure.what;
        EXPECT_EQ(mode_shown(run.at_exit()), "NFM") << failure.what;
        // The board is still as it was built: the mode request was either not reached or refused.
        EXPECT_EQ(run.board.receiver(), Receiver{}) << failure.what;
    }
}

TEST(ConfigureReceiver, NoBoardAtAllFailsAtTheFirstByte) {
    NoBoard nothing;
    Session run(nothing);
    ASSERT_TRUE(run.keys("41 "));
    // Three tries of one byte each, as each waits in vain for its echo.
    EXPECT_EQ(run.wire(), (Bytes{0xFE, 0xFE, 0xFE}));
    EXPECT_EQ(run.errors_shown(), 1);
    EXPECT_TRUE(run.tones().empty());
    EXPECT_EQ(mode_shown(run.at_exit()), "NFM");
}

TEST(ConfigureReceiver, FrequencyRefusedAfterTheModeWasTaken) {
    KestrineSettings refuse_frequency;
    refuse_frequency.refuse_frequency = true;
    Session run(refuse_frequency);
    ASSERT_TRUE(run.keys("43 "));
    const std::vector<Bytes> sent = run.sent();
    // Identification, remote and mode once, then the frequency three times. Frames 3 and 5 are the
    // first and the last of those tries.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[3], default_frequency);
    EXPECT_EQ(sent[5], default_frequency);
    EXPECT_EQ(run.errors_shown(), 1);
    // The receiver keeps the mode it acknowledged; the tool shows the mode it had.
    EXPECT_EQ(run.board.receiver().mode, wfm);
    EXPECT_EQ(mode_shown(run.at_exit()), "NFM");
}

TEST(SelectFrequency, AcceptedEntryTunesTheReceiverAndShowsOnTheStatusBar) {
    Session run;
    ASSERT_TRUE(run.keys("5445.0125\r"));
    const pc::Screen& dialog = run.screens()[2];
    EXPECT_EQ(dialog.text(28, 8, 26), " SELECT RECEIVE FREQUENCY ");
    EXPECT_EQ(dialog.text(27, 11, 28), "Enter new receive frequency:");
    EXPECT_EQ(dialog.text(25, 15, 32), "If new frequency is out of range");
    EXPECT_EQ(dialog.text(25, 16, 31), "or invalid, it will be ignored.");
    EXPECT_EQ(dialog.text(22, 19, 31), "Press <RETURN> when complete...");
    // The entry field is the 13 cells from 34 to 46, and the red cells checked at 33 and 47 show
    // that it ends there. Typing starts at column 36.
    for (int column = 34; column <= 46; ++column) {
        EXPECT_EQ(dialog.at(column, 13).attr, pc::BLACK << 4 | pc::YELLOW) << column;
    }
    EXPECT_EQ(dialog.at(33, 13).background(), pc::RED);
    EXPECT_EQ(dialog.at(47, 13).background(), pc::RED);
    EXPECT_EQ(dialog.cursor, pc::Cursor::normal);
    EXPECT_EQ(dialog.cursor_column, 36);
    EXPECT_EQ(dialog.cursor_row, 13);
    // Screen 2 waits with an empty field, so the eight characters give screens 3 to 10. This is
    // the full entry before Enter.
    EXPECT_EQ(run.screens()[10].text(36, 13, 8), "445.0125");

    EXPECT_EQ(run.sent().size(), 4u);
    // 445,012,500 Hz is 04 45 01 25 00, sent lowest pair first.
    EXPECT_EQ(run.sent()[3],
              (Bytes{0xFE, 0xFE, 0x80, 0xE0, 0x05, 0x00, 0x25, 0x01, 0x45, 0x04, 0xFD}));
    EXPECT_EQ(run.board.receiver(), (Receiver{nfm, 1, 445'012'500}));
    EXPECT_EQ(frequency_shown(run.at_exit()), " 445.0125");
    EXPECT_EQ(mode_shown(run.at_exit()), "NFM");
}

TEST(SelectFrequency, RejectedEntryIsBlankedAndAskedForAgain) {
    Session run;
    // The first 5 opens the dialog. 520 MHz lies in the tuning gap, the comma is no decimal point,
    // and 1200 is taken.
    ASSERT_TRUE(
        run.keys("5520\r"
                 "162,55\r"
                 "1200\r"));
    // Waits: title, menu, then one per key typed in the field.
    const pc::Screen& after_first = run.screens()[6];
    // Screen 2 is the empty field, 3 to 5 follow the digits of 520, and 6 follows Enter. The six
    // characters of the second entry and its Enter lead to screen 13 in the same way.
    EXPECT_EQ(after_first.text(22, 19, 31), "Press <RETURN> when complete...");
    EXPECT_EQ(after_first.text(34, 13, 13), std::string(13, ' '));
    EXPECT_EQ(after_first.cursor_column, 36);
    const pc::Screen& after_second = run.screens()[13];
    EXPECT_EQ(after_second.text(34, 13, 13), std::string(13, ' '));
    EXPECT_TRUE(run.tones().empty());
    ASSERT_EQ(run.sent().size(), 4u);  // only the accepted entry is sent
    EXPECT_EQ(run.sent()[3],
              (Bytes{0xFE, 0xFE, 0x80, 0xE0, 0x05, 0x00, 0x00, 0x00, 0x00, 0x12, 0xFD}));
    EXPECT_EQ(frequency_shown(run.at_exit()), "1200.0000");
}

TEST(SelectFrequency, TakesNineCharactersAtMost) {
    Session run;
    ASSERT_TRUE(run.keys("5162.550001\r"));  // the tenth character, "1", is not taken
    // The entry is taken as 162.55000. With the tenth character it would be refused, since only
    // zeros may follow the fourth decimal.
    EXPECT_EQ(run.board.receiver().frequency_hz, 162'550'000u);
    // Screen 12 follows the tenth key: nine characters stand, and the cell after them is still
    // blank.
    EXPECT_EQ(run.screens()[12].text(36, 13, 10), "162.55000 ");
}

TEST(SelectFrequency, EmptyLineSendsTheUnchangedConfiguration) {
    Session run;
    // parse_frequency refuses an empty text, but here Enter alone means keeping the frequency and
    // configuring with it.
    ASSERT_TRUE(run.keys("5\r"));
    EXPECT_EQ(run.sent(), default_configuration);
    EXPECT_EQ(frequency_shown(run.at_exit()), " 162.5500");
}

TEST(SelectFrequency, FailedConfigurationPutsTheOldFrequencyBack) {
    KestrineSettings refuse_frequency;
    refuse_frequency.refuse_frequency = true;
    Session run(refuse_frequency);
    // After the 5, 10.5 is below the tuning range and is asked for again. 30 is accepted and sent,
    // and the space ends the error box.
    ASSERT_TRUE(
        run.keys("510.5\r"
                 "30\r "));
    EXPECT_EQ(run.errors_shown(), 1);
    EXPECT_EQ(run.sent().size(), 6u);
    EXPECT_EQ(frequency_shown(run.at_exit()), " 162.5500");
    // The board refused all three tries and keeps its own starting frequency, which is not the
    // tool's default.
    EXPECT_EQ(run.board.receiver().frequency_hz, 98'500'000u);
}

}  // namespace

// The terminal's title as long work's progress: which terminals get one and how it is written,
// at most four updates a second with the rate, and what stands there afterwards; the reason
// while a failure dialog shows, over the progress or alone; a stop (Ctrl-Z) in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/title_bar.hpp"

namespace {

struct Terminal {
    const char* name;
    const char* term;
    const char* halvern_title;
    bool in_tmux;
    const char* tsl;
    const char* fsl;
    std::vector<std::string> sent;  // for a show at 0 ms and done()
};

void PrintTo(const Terminal& t, std::ostream* out) {
    *out << t.name;
}

class Title : public testing::TestWithParam<Terminal> {};

TEST_P(Title, WrittenAndRestoredAsTheTerminalAllows) {
    const Terminal& c = GetParam();
    std::vector<std::string> sent;
    auto bar = pc::TitleBar::from("TRACEL20", c.term, c.halvern_title, c.in_tmux, c.tsl, c.fsl,
                                  [&](std::string_view bytes) { sent.emplace_back(bytes); });
    bar.show("memory 0000", 0, 1000);
    bar.done();
    bar.done();  // once only
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(bar.enabled(), !c.sent.empty());
}

const std::string push = "\x1b[22;2t", pop = "\x1b[23;2t";
const std::string osc_progress = "\x1b]2;TRACEL20: memory 0000\x07";

INSTANTIATE_TEST_SUITE_P(
    Terminals, Title,
    testing::Values(
        Terminal{
            "xterm", "xterm-256color", nullptr, false, nullptr, nullptr, {push, osc_progress, pop}},
        Terminal{
            "tmux", "tmux-256color", nullptr, true, "\x1b]0;", "\x07", {push, osc_progress, pop}},
        Terminal{
            "screen_in_tmux", "screen", nullptr, true, nullptr, nullptr, {push, osc_progress, pop}},
        // GNU screen keeps no title stack: the program's name afterwards.
        Terminal{"screen",
                 "screen",
                 nullptr,
                 false,
                 nullptr,
                 nullptr,
                 {osc_progress, "\x1b]2;TRACEL20\x07"}},
        // A status line from terminfo.
        Terminal{"terminfo_status_line",
                 "sun-ss5",
                 nullptr,
                 false,
                 "\x1b]l",
                 "\x1b\\",
                 {"\x1b]lTRACEL20: memory 0000\x1b\\", "\x1b]lTRACEL20\x1b\\"}},
        Terminal{"no_title", "vt100", nullptr, false, nullptr, nullptr, {}},
        Terminal{"linux_console", "linux", nullptr, false, nullptr, nullptr, {}},
        Terminal{"turned_off", "xterm-256color", "0", false, nullptr, nullptr, {}},
        Terminal{"turned_on", "xterm", "1", false, nullptr, nullptr, {push, osc_progress, pop}}),
    [](const testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

TEST(Title, AtMostFourUpdatesASecondWithTheRate) {
    std::vector<std::string> sent;
    auto bar = pc::TitleBar::from("RIVDL_20", "xterm", nullptr, false, nullptr, nullptr,
                                  [&](std::string_view bytes) { sent.emplace_back(bytes); });
    bar.show("bank 0 memory 000", 10, 5000);  // the clock starts, 10 records before
    for (std::int64_t ms = 5010; ms < 6000; ms += 10) {
        bar.show("bank 0 memory 0xx", static_cast<std::uint32_t>(10 + (ms - 5000) / 20), ms);
    }
    bar.show("bank 3 memory 045", 110, 7000);
    ASSERT_EQ(sent.size(), 6u);  // push, the start, at 250, 500 and 750 ms, at 2 s
    EXPECT_EQ(sent[1], "\x1b]2;RIVDL_20: bank 0 memory 000\x07");
    EXPECT_EQ(sent[2], "\x1b]2;RIVDL_20: bank 0 memory 0xx, 48/s\x07");  // 12 records in 250 ms
    EXPECT_EQ(sent[5], "\x1b]2;RIVDL_20: bank 3 memory 045, 50/s\x07");
    // A slow rate keeps a decimal.
    bar.done();
    sent.clear();
    bar.show("logging, 0 frequencies", 0, 10'000);
    bar.show("logging, 3 frequencies", 3, 14'000);
    EXPECT_EQ(sent.back(), "\x1b]2;RIVDL_20: logging, 3 frequencies, 0.8/s\x07");
}

struct Recorded {
    std::vector<std::string> sent;
    pc::TitleBar bar;
    explicit Recorded(const char* term, bool in_tmux = false)
        : bar(pc::TitleBar::from("TRACEL20", term, nullptr, in_tmux, nullptr, nullptr,
                                 [this](std::string_view bytes) { sent.emplace_back(bytes); })) {}
};

std::string osc(std::string_view text) {
    return "\x1b]2;" + std::string(text) + "\x07";
}

// COMMUNICATION ERROR after a download: the reason alone, between a push and a pop.
TEST(Title, AReasonAloneIsPushedAndPopped) {
    Recorded r("xterm-256color");
    r.bar.tell("COM1 (/dev/ttyUSB0): in use by another program");
    r.bar.told();
    r.bar.told();  // once only
    EXPECT_EQ(r.sent,
              (std::vector<std::string>{
                  push, osc("TRACEL20: COM1 (/dev/ttyUSB0): in use by another program"), pop}));
}

// FILE ERROR in the middle of logging: the reason over the progress, the progress back after
// it, and a progress update meanwhile kept for then.
TEST(Title, AReasonOverTheProgressGivesWayToItAgain) {
    Recorded r("tmux-256color", true);
    r.bar.show("logging, 2 frequencies", 2, 1000);
    r.bar.tell("FREQ.DAT: No space left on device");
    r.bar.show("logging, 3 frequencies", 3, 2000);
    r.bar.told();
    r.bar.done();
    EXPECT_EQ(r.sent,
              (std::vector<std::string>{push, osc("TRACEL20: logging, 2 frequencies"),
                                        osc("TRACEL20: FREQ.DAT: No space left on device"),
                                        osc("TRACEL20: logging, 3 frequencies, 1.0/s"), pop}));
}

// Without a title stack the program's name stands there after the reason.
TEST(Title, WithoutAStackTheProgramsNameAfterTheReason) {
    Recorded r("screen");
    r.bar.tell("no answer on COM2 (/dev/ttyS1)");
    r.bar.told();
    EXPECT_EQ(r.sent, (std::vector<std::string>{osc("TRACEL20: no answer on COM2 (/dev/ttyS1)"),
                                                osc("TRACEL20")}));
}

// A typed name may hold Esc, BEL or bytes that are no UTF-8: none of them reaches the terminal
// inside the title's sequence. A UTF-8 character stays.
TEST(Title, AReasonCannotEndTheTitlesSequence) {
    Recorded r("xterm");
    r.bar.tell(
        "A\x1b]2;B\x07"
        "C\x9c\xc2\x9c\xe2\x80: Permission denied \u2014 dialout?");
    ASSERT_EQ(r.sent.size(), 2u);
    EXPECT_EQ(r.sent[1], osc("TRACEL20: A?]2;B?C?????: Permission denied \u2014 dialout?"));
}

// Stopped with Ctrl-Z while a dialog shows: the shell gets the title from before, and at fg the
// reason is there again; stopped with nothing in the title, nothing is sent.
TEST(Title, AStopGivesTheTitleBackAndTheContinueTakesItAgain) {
    Recorded r("xterm");
    r.bar.suspend();
    r.bar.resume();
    EXPECT_TRUE(r.sent.empty());
    r.bar.tell("no answer on COM1 (/dev/ttyS0)");
    r.bar.suspend();
    r.bar.resume();
    r.bar.told();
    const std::string reason = osc("TRACEL20: no answer on COM1 (/dev/ttyS0)");
    EXPECT_EQ(r.sent, (std::vector<std::string>{push, reason, pop, push, reason, pop}));
}

TEST(Title, NoReasonWhenTurnedOff) {
    std::vector<std::string> sent;
    auto bar = pc::TitleBar::from("TRACEL20", "xterm", "0", false, nullptr, nullptr,
                                  [&](std::string_view bytes) { sent.emplace_back(bytes); });
    bar.tell("no answer on COM1 (/dev/ttyS0)");
    bar.told();
    EXPECT_TRUE(sent.empty());
}

}  // namespace

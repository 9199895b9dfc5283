// The simulated Rivelon: its replies, what it ignores, its generated content and its faults.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/rivelon.hpp"

namespace {

using instruments::Rivelon;
using instruments::RivelonContent;
using instruments::RivelonFault;
using Kind = RivelonFault::Kind;

// Plays the host's side of a serial conversation with a simulated instrument and compares the
// bytes it sends back with literal replies. ask() feeds a line and its carriage return to
// receive(), byte by byte, and the Captured it passes along collects the answer together with the
// delay given for each byte. Content from known() is small enough for whole replies to be written
// out, while generated content can only be checked for layout and ranges, through fits() and two
// local lambdas. Content and faults go in at construction, so a test that needs others builds
// another instrument.
struct Captured final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t delay_reads) override {
        bytes.push_back(static_cast<char>(byte));
        delays.push_back(delay_reads);
    }
    std::string bytes;
    std::vector<std::uint32_t> delays;
};

// The bytes the instrument sends back for one command line (CR added).
std::string ask(Rivelon& r, std::string_view line, Captured* capture = nullptr) {
    Captured out;
    // The bytes go in one at a time, as they would from a line; the instrument has to gather the
    // command itself until the carriage return arrives.
    for (char c : line) r.receive(static_cast<std::uint8_t>(c), out);
    r.receive('\r', out);
    // The assignment replaces whatever the caller's Captured held, so one object can serve several
    // calls and shows just the latest reply.
    if (capture) *capture = out;
    return out.bytes;
}

// One memory and one log entry with known values.
RivelonContent known() {
    RivelonContent c;
    // Bank 3, memory 0 is asked for as 03000: two digits of bank, then three of memory. The
    // frequency is in hertz, so 146'520'000 comes back as 0146.520000. The stamp is held as hour,
    // minute, second, day, month, year, but the reply puts the month before the day: 4, 3, 2024 is
    // sent as 03-04-2024.
    c.banks[3].push_back(
        {146'520'000, 42, 7, 3, {13, 5, 9, 4, 3, 2024}, {47, 36, 42, 'N', 122, 19, 76, 'W'}});
    c.log.push_back(
        {1'240'025'000, 88, {0, 0, 1, 1, 1, 2000}, {33, 52, 10, 'S', 151, 12, 50, 'E'}});
    return c;
}

// 'd' a digit, 'h' a hemisphere letter, anything else itself.
bool fits(std::string_view reply, std::string_view pattern) {
    // Equal lengths are required first, which also keeps pattern[i] within the pattern in the loop
    // below.
    if (reply.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const char p = pattern[i], c = reply[i];
        const bool ok = p == 'd'   ? c >= '0' && c <= '9'
                        : p == 'h' ? std::string_view("NSEW").find(c) != std::string_view::npos
                                   : c == p;
        if (!ok) return false;
    }
    return true;
}

TEST(RivelonModel, AnswersEveryCommandWithItsLayout) {
    Rivelon r(known());
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"ID?", "IDRVN204117\r"},
        {"MF03000?", "MF0146.520000\r"},
        {"MH03000?", "MH00042\r"},
        {"MS03000?", "MS07\r"},
        {"ML03000?", "ML3\r"},
        {"MT03000?", "MT13:05:09,1,03-04-2024\r"},  // a Monday
        {"MC03000?", "MC47:36.42N,122:19.76W\r"},
        {"LF00000?", "LF1240.025000\r"},
        {"LS00000?", "LS88\r"},
        {"LT00000?", "LT00:00:01,6,01-01-2000\r"},  // a Saturday
        {"LC00000?", "LC33:52.10S,151:12.50E\r"},
    };
    for (const Case& k : cases) EXPECT_EQ(ask(r, k.command), k.reply) << k.command;
    // The counter stands at eleven after these eleven answered lines; lines the instrument ignores
    // do not raise it, as a later test shows.
    EXPECT_EQ(r.commands(), std::size(cases));
}

// Bank 3 holds one memory, so 03001 is the first unused one. 09099 and 01918 are the highest
// numbers still answered; one step further, the instrument is silent. An unused stamp has weekday
// digit 0 along with its zero date.
TEST(RivelonModel, PastTheUsedMemoriesAndEntriesEverythingIsZero) {
    Rivelon r(known());
    EXPECT_EQ(ask(r, "MF03001?"), "MF0000.000000\r");
    EXPECT_EQ(ask(r, "MF00000?"), "MF0000.000000\r");
    EXPECT_EQ(ask(r, "MF09099?"), "MF0000.000000\r");
    EXPECT_EQ(ask(r, "MH03001?"), "MH00000\r");
    EXPECT_EQ(ask(r, "MT03001?"), "MT00:00:00,0,00-00-0000\r");
    EXPECT_EQ(ask(r, "MC03001?"), "MC00:00.00N,000:00.00E\r");
    EXPECT_EQ(ask(r, "LF00001?"), "LF0000.000000\r");
    EXPECT_EQ(ask(r, "LF01918?"), "LF0000.000000\r");
}

// The lines fail in different ways: a bank, memory or entry number just out of range (10, 100,
// 1919), a missing question mark, an unknown code, a letter among the digits, a digit too few or
// too many, lower case, or no command at all.
TEST(RivelonModel, IgnoresWhatItDoesNotUnderstand) {
    Rivelon r(known());
    for (const char* line :
         {"MF10000?", "MF00100?", "LF01919?", "LF99999?", "MH03000", "MX03000?", "LH00000?",
          "LL00000?", "MF0300a?", "MF0300?", "MF030000?", "id?", "ID", "ID??", "", "XYZ"}) {
        EXPECT_EQ(ask(r, line), "") << line;
    }
    EXPECT_EQ(r.commands(), 0u);
}

TEST(RivelonModel, ALineTooLongForAnyCommandIsDroppedAtItsCarriageReturn) {
    Rivelon r(known());
    // The line ends in a valid ID?, yet nothing comes back: the overlong line is dropped whole,
    // not cut down to its last characters. The next line is then answered normally.
    EXPECT_EQ(ask(r, std::string(40, '7') + "ID?"), "");
    EXPECT_EQ(ask(r, "ID?"), "IDRVN204117\r");
    Captured out;
    for (char c : std::string_view("\nID?")) r.receive(static_cast<std::uint8_t>(c), out);
    r.receive('\r', out);
    EXPECT_EQ(out.bytes, "IDRVN204117\r");  // a terminal's line feed is no part of a command
}

// The instrument answers at 19'200 and is silent at 9600, and it recovers as soon as the rate is
// right again. A rate of 0 is answered like the right one.
TEST(RivelonModel, HearsNothingAtAnotherDataRate) {
    Rivelon r(known());
    r.line_changed({9600, 8, 'N', 1});
    EXPECT_EQ(ask(r, "ID?"), "");
    r.line_changed({19'200, 8, 'N', 1});
    EXPECT_EQ(ask(r, "ID?"), "IDRVN204117\r");
    r.line_changed({0, 8, 'N', 1});  // a line whose rate is not known
    EXPECT_EQ(ask(r, "ID?"), "IDRVN204117\r");
}

// Sunday is 0 and Saturday 6. The last date tests the century rule: 2100 has no 29 February, so 1
// March follows Sunday the 28th and gives 1; a leap day would make it 2.
TEST(RivelonModel, WeekdayDigitFollowsTheDate) {
    EXPECT_EQ(instruments::weekday(1, 1, 2000), 6);
    EXPECT_EQ(instruments::weekday(29, 2, 2024), 4);
    EXPECT_EQ(instruments::weekday(31, 12, 2023), 0);
    EXPECT_EQ(instruments::weekday(1, 3, 2100), 1);
}

TEST(RivelonModel, GeneratedContentIsRealisticAndTheSameForTheSameSeed) {
    // The number of memories wanted in each bank, by bank index. The 250 for bank 9 is more than a
    // bank takes and comes out as 100, just as a log of 5000 entries is cut to 1919.
    const std::array<std::size_t, 10> used{0, 1, 100, 5, 0, 0, 0, 0, 3, 250};
    const RivelonContent a = RivelonContent::generated(used, 1919, 11);
    const RivelonContent b = RivelonContent::generated(used, 1919, 11);
    const RivelonContent other = RivelonContent::generated(used, 1919, 12);
    EXPECT_EQ(a.banks, b.banks);
    EXPECT_EQ(a.log, b.log);
    EXPECT_NE(a.banks, other.banks);
    EXPECT_EQ(a.banks[9].size(), 100u);  // a bank holds 100
    EXPECT_EQ(a.banks[3].size(), 5u);
    EXPECT_EQ(RivelonContent::generated(used, 5000, 1).log.size(), 1919u);

    Rivelon r(a);
    const auto valid_stamp = [](std::string_view reply) {
        using namespace std::chrono;
        // Offsets count from the start of the reply, code letters included: in
        // MT13:05:09,1,03-04-2024 the hour is at 2, the weekday digit at 11, the month at 13, the
        // day at 16 and the year at 19.
        const auto number = [&](std::size_t at, std::size_t n) {
            return std::stoi(std::string(reply.substr(at, n)));
        };
        const year_month_day date{year{number(19, 4)}, month{static_cast<unsigned>(number(13, 2))},
                                  day{static_cast<unsigned>(number(16, 2))}};
        // date.ok() comes first, so a date such as 30 February is refused before its weekday is
        // worked out. c_encoding() counts from Sunday as 0, like the instrument's digit.
        return date.ok() && number(2, 2) < 24 && number(5, 2) < 60 && number(8, 2) < 60 &&
               static_cast<unsigned>(number(11, 1)) == weekday{sys_days{date}}.c_encoding();
    };
    const auto valid_fix = [](std::string_view reply) {
        return std::stoi(std::string(reply.substr(2, 2))) < 90 &&
               std::stoi(std::string(reply.substr(5, 2))) < 60 &&
               std::stoi(std::string(reply.substr(12, 3))) < 180 &&
               std::stoi(std::string(reply.substr(16, 2))) < 60;
    };
    for (std::size_t bank = 0; bank < 10; ++bank) {
        for (std::size_t m = 0; m < a.banks[bank].size(); ++m) {
            char number[48];
            std::snprintf(number, sizeof number, "%02zu%03zu?", bank, m);
            const std::string n = number;
            const std::string f = ask(r, "MF" + n);
            // The layout alone would also accept the zeros of an unused memory, so that reply is
            // ruled out separately.
            EXPECT_TRUE(fits(f, "MFdddd.dddddd\r") && f != "MF0000.000000\r") << f;
            const std::string h = ask(r, "MH" + n);
            EXPECT_TRUE(fits(h, "MHddddd\r")) << h;
            EXPECT_TRUE(fits(ask(r, "MS" + n), "MSdd\r"));
            EXPECT_TRUE(fits(ask(r, "ML" + n), "MLd\r"));
            const std::string t = ask(r, "MT" + n);
            // fits() has to come first: valid_stamp() cuts at fixed offsets and calls std::stoi,
            // which throws when it finds no digits.
            EXPECT_TRUE(fits(t, "MTdd:dd:dd,d,dd-dd-dddd\r") && valid_stamp(t)) << t;
            const std::string c = ask(r, "MC" + n);
            EXPECT_TRUE(fits(c, "MCdd:dd.ddh,ddd:dd.ddh\r") && valid_fix(c)) << c;
        }
    }
    // Steps of 37 sample the log from end to end: entries 0 to 1887, 52 of the 1919.
    for (std::size_t e = 0; e < a.log.size(); e += 37) {
        char number[48];
        std::snprintf(number, sizeof number, "%05zu?", e);
        const std::string n = number;
        const std::string f = ask(r, "LF" + n);
        EXPECT_TRUE(fits(f, "LFdddd.dddddd\r") && f != "LF0000.000000\r") << f;
        const std::string t = ask(r, "LT" + n);
        EXPECT_TRUE(fits(t, "LTdd:dd:dd,d,dd-dd-dddd\r") && valid_stamp(t)) << t;
        const std::string c = ask(r, "LC" + n);
        EXPECT_TRUE(fits(c, "LCdd:dd.ddh,ddd:dd.ddh\r") && valid_fix(c)) << c;
    }
}

// A fault is aimed by the start of the command, either a code such as MF or a code with its number
// such as MH03000. The short and long kinds drop or add a digit before the carriage return, and
// the space kind blanks the first digit, so MH00042 becomes MH 0042. The last two cases aim
// elsewhere and must leave the reply whole.
TEST(RivelonModel, FaultsSpoilTheRepliesTheyAimAt) {
    struct Case {
        RivelonFault fault;
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {{Kind::short_reply, "MF"}, "MF03000?", "MF0146.52000\r"},
        {{Kind::long_reply, "MF"}, "MF03000?", "MF0146.5200000\r"},
        {{Kind::space, "MH03000"}, "MH03000?", "MH 0042\r"},
        {{Kind::space, "ID"}, "ID?", "IDRVN 04117\r"},
        {{Kind::lower_case, "MC"}, "MC03000?", "MC47:36.42n,122:19.76w\r"},
        {{Kind::lower_case, "LC"}, "LC00000?", "LC33:52.10s,151:12.50e\r"},
        {{Kind::identity, "ID"}, "ID?", "IDRVM204117\r"},
        {{Kind::silent, "LS"}, "LS00000?", ""},
        {{Kind::text, "ML", 0, 0, "MLX\r"}, "ML03000?", "MLX\r"},
        {{Kind::short_reply, "MF03001"}, "MF03000?", "MF0146.520000\r"},  // another memory
        {{Kind::short_reply, "LF"}, "MF03000?", "MF0146.520000\r"},       // another code
    };
    for (const Case& k : cases) {
        Rivelon r(known(), {k.fault});
        EXPECT_EQ(ask(r, k.command), k.reply) << k.command;
    }
}

TEST(RivelonModel, AFaultSpoilsAsManyRepliesAsItIsToldThenNoMore) {
    // The 2 is the number of replies to spoil. The MF reply in between is not aimed at and does
    // not use one up, so the second ID is still short and the third is whole.
    Rivelon r(known(), {{Kind::short_reply, "ID", 2}});
    EXPECT_EQ(ask(r, "ID?"), "IDRVN20411\r");
    EXPECT_EQ(ask(r, "MF03000?"), "MF0146.520000\r");  // not aimed at: not counted
    EXPECT_EQ(ask(r, "ID?"), "IDRVN20411\r");
    EXPECT_EQ(ask(r, "ID?"), "IDRVN204117\r");
    EXPECT_EQ(r.spoiled(), 2u);

    // An empty aim fits both commands, and with no count given the fault does not stop after the
    // first reply.
    Rivelon every(known(), {{Kind::long_reply, ""}});
    EXPECT_EQ(ask(every, "ID?"), "IDRVN2041170\r");
    EXPECT_EQ(ask(every, "MS03000?"), "MS070\r");
}

TEST(RivelonModel, ADelayedReplyStartsLaterAndThenFlows) {
    Rivelon r(known(), {{Kind::delay, "MS", 0, 123'456}});
    Captured out;
    EXPECT_EQ(ask(r, "MS03000?", &out), "MS07\r");
    // Five bytes give five delays, and just the first carries the wait; the rest follow without a
    // pause.
    EXPECT_EQ(out.delays, (std::vector<std::uint32_t>{123'456, 0, 0, 0, 0}));
    ask(r, "ML03000?", &out);
    EXPECT_EQ(out.delays.front(), 0u);
}

}  // namespace

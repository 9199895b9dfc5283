// Key "4", live logging: TRACEL20's main loop, keys as typed, a simulated Tracelle reporting
// a scripted sequence of current frequencies, FREQ.DAT in a scratch directory.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "tests/tracel20/session.hpp"

namespace {

using instruments::TracelleReply;
using instruments::TracelleRequest;
using instruments::TracelleSettings;
using tracel20_test::Dialog;
using tracel20_test::esc;
using tracel20_test::exit_keys;
using tracel20_test::Session;
using tracel20_test::title;

constexpr std::uint64_t a = 151'625'000;
constexpr std::uint64_t b = 446'006'250;

// Logging starts without a confirmation, so no y follows the 4. Esc is missing here because it is
// pressed during the run by a recorder callback.
const std::string log_keys = std::string(title) + "4" + std::string(exit_keys);
// The space answers the dialog of a run that ends in an error.
const std::string log_keys_with_dialog = std::string(title) + "4 " + std::string(exit_keys);

// Logging against this sequence until ESC is pressed at the given request.
struct Logging {
    Logging(std::vector<std::uint64_t> sequence, long esc_at)
        : Logging(with_sequence(std::move(sequence)), esc_at) {}
    // The callback holds this object's address, so a Logging must stay where it was built and not
    // be copied or moved. esc_at is captured by value because the parameter is gone when the run
    // begins.
    Logging(TracelleSettings settings, long esc_at) : session(std::move(settings)) {
        session.recorder.heard = [this, esc_at](const TracelleRequest& r) {
            // The index counts requests from 0. An esc_at equal to the sequence's length lets each
            // entry be answered first: with {a, b} and 2, requests 0 and 1 bring a and b, and Esc
            // comes at the third.
            if (r.kind == TracelleReply::current && r.index == esc_at) {
                screen = pc::screen();
                session.typist.press(esc);
            }
        };
    }
    // Static, so the delegating constructor can call it before the object exists, and tests that
    // need no Esc can use it with a plain Session.
    static TracelleSettings with_sequence(std::vector<std::uint64_t> sequence) {
        TracelleSettings s;
        s.log_sequence = std::move(sequence);
        return s;
    }
    Session session;
    pc::Screen screen;  // as it was when ESC was pressed
};

// The first 11 characters of a log line: 446'006'250 Hz gives 0446.006250.
std::string mhz(std::uint64_t hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%04llu.%06llu",
                  static_cast<unsigned long long>(hz / 1'000'000),
                  static_cast<unsigned long long>(hz % 1'000'000));
    return text;
}

// The frequencies of the lines, after checking each line's form.
std::vector<std::string> logged(const std::vector<std::string>& lines) {
    // Built once and matched against the whole line, so extra text at either end fails. The time
    // comes from the running clock, so only its form can be checked, not its value.
    static const std::regex form(
        R"(\d{4}\.\d{6} MHz {5}(Sun|Mon|Tue|Wed|Thu|Fri|Sat) )"
        R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d \d\d:\d\d:\d\d \d{4})");
    std::vector<std::string> frequencies;
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, form)) << '"' << line << '"';
        // Four digits, the point and six digits make 11 characters. A malformed line is reported
        // above and still adds its entry, so the lists stay comparable.
        frequencies.push_back(line.substr(0, 11));
    }
    return frequencies;
}

// The log area's rows (screen rows 3 to 23), trailing blanks cut.
std::vector<std::string> log_area(const pc::Screen& screen) {
    std::vector<std::string> rows;
    // Index i of the result is screen row i + 3, 21 rows in all.
    for (int row = 3; row <= 23; ++row) {
        std::string text = screen.row_text(row);
        // For a row of blanks the search returns npos, and adding 1 wraps to 0, so the whole text
        // is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

struct SequenceCase {
    const char* name;
    std::vector<std::uint64_t> sequence;
    // The frequencies expected in the file, in order.
    std::vector<std::uint64_t> logged;
};

void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

class LoggedSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(LoggedSequence, LogsEachChangeFromTheLastLoggedFrequency) {
    const SequenceCase& c = GetParam();
    // Esc comes with the request after the last entry, so the whole sequence has been reported by
    // then.
    Logging run(c.sequence, static_cast<long>(c.sequence.size()));
    ASSERT_TRUE(run.session.run(log_keys));
    std::vector<std::string> expected;
    for (std::uint64_t hz : c.logged) expected.push_back(mhz(hz));
    EXPECT_EQ(logged(run.session.file_lines()), expected);
    EXPECT_EQ(run.session.dialog(), Dialog::none);
}

// A report is compared with the last logged frequency only, so a is logged again after b. A zero
// before anything is logged counts as no change, but after a it is a change. The last two cases
// check that the comparison covers all digits: a + 1 differs in the lowest one, a + 1'000'000'000
// only in the highest.
INSTANTIATE_TEST_SUITE_P(
    Reports, LoggedSequence,
    testing::Values(SequenceCase{"HundredTimesTheSame", std::vector<std::uint64_t>(100, a), {a}},
                    SequenceCase{"BackAndForth", {a, b, a}, {a, b, a}},
                    SequenceCase{"ZeroFirstIsNotLogged", {0, 0, a, 0}, {a, 0}},
                    SequenceCase{"OneHertzApart", {a, a + 1, a + 1}, {a, a + 1}},
                    SequenceCase{"TopDigitsApart", {a, a + 1'000'000'000}, {a, a + 1'000'000'000}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(Logging, ScreenShowsTheFileLinesInTheLogArea) {
    Logging run({a, b}, 2);
    ASSERT_TRUE(run.session.run(log_keys));
    const auto lines = run.session.file_lines();
    // Asserted because the two lines are indexed below.
    ASSERT_EQ(lines.size(), 2u);
    auto rows = log_area(run.screen);
    EXPECT_EQ(rows[0], lines[0]);
    EXPECT_EQ(rows[1], lines[1]);
    for (std::size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << "row " << i + 3;
    // Column comes first and both count from 1. This cell holds the first character of the first
    // log line.
    EXPECT_EQ(run.screen.at(1, 3).attr, pc::BLUE << 4 | pc::YELLOW);
    EXPECT_EQ(run.screen.at(80, 24).attr, pc::BLUE << 4 | pc::YELLOW);  // rows 2-24 cleared
    // The 48 characters start in column 17, which leaves 16 columns free on either side.
    EXPECT_EQ(run.screen.text(17, 25, 48), "<ESC> = suspend logging, and return to main menu");
    EXPECT_EQ(run.screen.at(1, 25).attr, pc::RED << 4 | pc::YELLOW);
    EXPECT_EQ(run.screen.cursor, pc::Cursor::hidden);
    // ESC returned to the main menu without a dialog.
    EXPECT_EQ(run.session.dialog(), Dialog::none);
}

TEST(Logging, TwentyFirstLineScrollsTheFirstOut) {
    std::vector<std::uint64_t> sequence;
    // Each frequency differs from the one before, so each report makes a line.
    for (std::uint64_t i = 1; i <= 21; ++i) sequence.push_back(a + i * 12'500);
    // Twenty lines fill rows 3 to 22 without losing one; the next makes the area scroll. With 20,
    // Esc comes during the request that would bring the 21st frequency, which is then not logged.
    for (const long lines : {20L, 21L}) {
        Logging run(sequence, lines);
        ASSERT_TRUE(run.session.run(log_keys));
        const auto file = run.session.file_lines();
        ASSERT_EQ(file.size(), static_cast<std::size_t>(lines));
        const auto rows = log_area(run.screen);
        // The twenty newest lines, the newest on the second-lowest row, the bottom row blank.
        for (int i = 0; i < 20; ++i) {
            // With 20 lines row i shows file line i. With 21 it shows line i + 1, so the first
            // line has left the screen while the file still holds it.
            EXPECT_EQ(rows[static_cast<std::size_t>(i)],
                      file[static_cast<std::size_t>(lines - 20 + i)])
                << lines << " lines, row " << i + 3;
        }
        EXPECT_EQ(rows[20], "");
    }
}

TEST(Logging, NineBadRepliesDoNotEndIt) {
    // Requests 0 to 8 get bad replies, request 9 is the tenth attempt and succeeds, and Esc
    // follows at request 10.
    Logging run({a, b}, 10);
    run.session.recorder.settings().bad_digits[static_cast<std::size_t>(TracelleReply::current)] =
        9;
    ASSERT_TRUE(run.session.run(log_keys));
    EXPECT_EQ(run.session.dialog(), Dialog::none);
    // The sequence moves on during bad replies as well, so a has passed unseen and only b is
    // logged.
    EXPECT_EQ(logged(run.session.file_lines()), (std::vector<std::string>{mhz(b)}));
}

TEST(Logging, TenBadRepliesToOneRequestShowCommunicationErrorAndCloseTheFile) {
    Session s(Logging::with_sequence({a, b}));
    s.recorder.heard = [&](const TracelleRequest& r) {
        if (r.kind == TracelleReply::current && r.index == 2) {
            // The index grows with each request, so this is set once and the ten faults are not
            // refilled by the retries. It takes effect from this request's own reply on.
            s.recorder.settings().bad_digits[static_cast<std::size_t>(TracelleReply::current)] = 10;
        }
    };
    ASSERT_TRUE(s.run(log_keys_with_dialog));
    EXPECT_EQ(s.dialog(), Dialog::communication_error);
    // Requests 0 and 1 succeed, and 2 to 11 are the ten failed attempts.
    EXPECT_EQ(s.heard(TracelleReply::current), 12);
    EXPECT_EQ(logged(s.file_lines()), (std::vector<std::string>{mhz(a), mhz(b)}));
}

// No refusal rule here: an NG is one more failed attempt.
TEST(Logging, RefusalIsOnlyAFailedAttempt) {
    {
        TracelleSettings settings = Logging::with_sequence({a});
        // Refusals take up requests 0 to 8, the tenth attempt logs a, and Esc ends the run at
        // request 10.
        settings.refuse_current = 9;
        Logging run(settings, 10);
        ASSERT_TRUE(run.session.run(log_keys));
        EXPECT_EQ(run.session.dialog(), Dialog::none);
        EXPECT_EQ(logged(run.session.file_lines()), (std::vector<std::string>{mhz(a)}));
    }
    {
        TracelleSettings settings = Logging::with_sequence({a});
        settings.refuse_current = -1;
        Session s(settings);
        ASSERT_TRUE(s.run(log_keys_with_dialog));
        EXPECT_EQ(s.dialog(), Dialog::communication_error);
        EXPECT_EQ(s.heard(TracelleReply::current), 10);
        // The file exists and is empty: it was opened after the identification, before the first
        // frequency was asked for.
        EXPECT_EQ(s.file(), "");
    }
}

TEST(Logging, IdentificationEndings) {
    {  // ESC during the identification
        Session s(Logging::with_sequence({a}));
        s.recorder.heard = [&](const TracelleRequest& r) {
            if (r.kind == TracelleReply::identification) s.typist.press(esc);
        };
        ASSERT_TRUE(s.run(log_keys));
        EXPECT_EQ(s.dialog(), Dialog::none);
        EXPECT_FALSE(s.file());
        // Esc during the identification ends the whole run, so logging never begins.
        EXPECT_EQ(s.heard(TracelleReply::current), 0);
    }
    {  // ten failed identifications
        TracelleSettings settings = Logging::with_sequence({a});
        settings.identity = "RTL";
        Session s(settings);
        ASSERT_TRUE(s.run(log_keys_with_dialog));
        EXPECT_EQ(s.dialog(), Dialog::communication_error);
        EXPECT_EQ(s.heard(TracelleReply::identification), 10);
        EXPECT_FALSE(s.file());
    }
    {  // a file that cannot be opened
        Session s(Logging::with_sequence({a}));
        // The name is changed with key 2 first. The space answers the file error dialog.
        ASSERT_TRUE(s.run(std::string(title) + "2NODIR/FREQ.DAT\r4 " + std::string(exit_keys)));
        EXPECT_EQ(s.dialog(), Dialog::file_error);
        EXPECT_EQ(s.heard(TracelleReply::current), 0);
        EXPECT_FALSE(std::filesystem::exists(s.program.dir.path() / "NODIR"));
    }
}

TEST(Logging, FollowsTheDownloadedRecordsAndStartsAfreshEachRun) {
    TracelleSettings settings = Logging::with_sequence({a});
    settings.memories = {{146'520'000, 127}};
    Session s(settings);
    int escapes = 0;
    s.recorder.heard = [&](const TracelleRequest& r) {
        // The reply cut short by ESC would be lost in the UART's one-byte buffer while the
        // menu waits; the in-process line keeps it, so it is dropped here.
        if (r.kind == TracelleReply::identification) s.program.line.drop_pending();
        // Each run of the logging hears the same frequency; each logs it once.
        if (r.kind == TracelleReply::current && r.index % 5 == 4) {
            // Request numbers go on across both runs, so Esc comes at index 4 and at index 9, five
            // requests to a run.
            ++escapes;
            s.typist.press(esc);
        }
    };
    // One session does it all: a download with its dialog answered, then two logging runs, each
    // left by Esc from the callback.
    ASSERT_TRUE(s.run(std::string(title) + "3y " + "4" + "4" + std::string(exit_keys)));
    EXPECT_EQ(escapes, 2);
    const auto lines = s.file_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\"0146.520000\",00127");
    // The second run logs a again although it is the last line in the file, so the frequency to
    // compare with does not carry over between runs.
    EXPECT_EQ(logged({lines[1], lines[2]}), (std::vector<std::string>{mhz(a), mhz(a)}));
}

}  // namespace

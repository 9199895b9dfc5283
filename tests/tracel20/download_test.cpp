// Key "3", the memory download: TRACEL20's main loop, keys as typed, a simulated Tracelle on
// COM1, FREQ.DAT in a scratch directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>

#include "tests/tracel20/session.hpp"

namespace {

using instruments::TracelleMemory;
using instruments::TracelleReply;
using instruments::TracelleRequest;
using instruments::TracelleSettings;
using tracel20_test::Dialog;
using tracel20_test::esc;
using tracel20_test::exit_keys;
using tracel20_test::Session;
using tracel20_test::title;

// Turns a reply kind into the index of its slot in bad_digits and reply_delay, which hold one
// value for each kind.
constexpr std::size_t kind(TracelleReply r) {
    return static_cast<std::size_t>(r);
}

// n memories on 12.5 kHz channels of the 2 m band, counts 1 up.
std::vector<TracelleMemory> channels(int n) {
    std::vector<TracelleMemory> table;
    for (int i = 0; i < n; ++i) {
        // The count is i + 1, so it differs from the memory number: memory 3 is 144.037500 MHz
        // with count 4. Even memory 9999, at 268.987500 MHz with count 10000, fits the record's
        // four MHz digits and five count digits.
        table.push_back({144'000'000u + static_cast<std::uint64_t>(i) * 12'500u,
                         static_cast<std::uint32_t>(i + 1)});
    }
    return table;
}

// Settings other than the memory table keep their defaults, so a test changes just the fault it is
// about. With n = 0 the recorder's first memory is already empty.
TracelleSettings with_channels(int n) {
    TracelleSettings s;
    s.memories = channels(n);
    return s;
}

// The record a memory should give, built independently of the tool's own builder.
std::string record(const TracelleMemory& m) {
    // A record has 19 characters, two quotes, a point and a comma among them, so 32 bytes leave
    // room for the terminator.
    char text[32];
    // Splitting at one million gives MHz and the six digits after the point. 146'520'000 Hz with
    // count 127 becomes "0146.520000",00127; without the zero padding 5'000 Hz would lose its
    // place value.
    std::snprintf(text, sizeof text, "\"%04llu.%06llu\",%05u",
                  static_cast<unsigned long long>(m.frequency_hz / 1'000'000),
                  static_cast<unsigned long long>(m.frequency_hz % 1'000'000), m.count);
    return text;
}

// The first n memories as file lines. n must not exceed the table's size, since the index is not
// checked.
std::vector<std::string> records(const std::vector<TracelleMemory>& table, std::size_t n) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < n; ++i) lines.push_back(record(table[i]));
    return lines;
}

// Passes the title screen, picks the download and confirms it. The space answers the closing
// dialog and is typed only where one is expected, so that the exit keys are left for the menu.
std::string download_keys(Dialog dialog) {
    return std::string(title) + "3y" + (dialog == Dialog::none ? "" : " ") + std::string(exit_keys);
}

// One way a download ends: the recorder, the dialog shown, the records in FREQ.DAT (none: no
// file was created).
struct Ending {
    const char* name;
    // A function rather than ready settings, so each test builds its recorder in its own body and
    // not when the suite is registered.
    std::function<TracelleSettings()> recorder;
    Dialog dialog;
    // Zero and none are different endings: zero is a file that was created and stayed empty, none
    // means the download ended before it opened one.
    std::optional<int> records;
};

// googletest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const Ending& e, std::ostream* out) {
    *out << e.name;
}

class DownloadEnding : public testing::TestWithParam<Ending> {};

TEST_P(DownloadEnding, ShowsItsDialogAndKeepsTheRecords) {
    const Ending& e = GetParam();
    // Kept apart from the session, which takes its own copy, because the expected lines are worked
    // out from this memory table.
    const TracelleSettings settings = e.recorder();
    Session s(settings);
    ASSERT_TRUE(s.run(download_keys(e.dialog)));
    EXPECT_EQ(s.dialog(), e.dialog) << tracel20_test::dialog_name(s.dialog());
    // A missing file goes with no memory request at all: these endings fall in the identification,
    // before the file is opened.
    if (!e.records) {
        EXPECT_FALSE(s.file());
        EXPECT_EQ(s.heard(TracelleReply::frequency), 0);
        return;
    }
    ASSERT_TRUE(s.file()) << "FREQ.DAT was not created";
    EXPECT_EQ(s.file_lines(), records(settings.memories, static_cast<std::size_t>(*e.records)));
}

// The table holds 20 memories, so a download that stops at 5 was stopped by the refusal and not by
// reaching an empty memory.
TracelleSettings refusing_from(int memory) {
    TracelleSettings s = with_channels(20);
    s.refuse_from = memory;
    return s;
}
// Refuses memory 0 for the given number of requests. The tests pass -1 where the refusal has to
// outlast all ten attempts.
TracelleSettings refusing_zero(int times) {
    TracelleSettings s = with_channels(3);
    s.refuse_zero = times;
    return s;
}
// Each pair sets how many replies of one kind are spoiled. Kinds not listed keep their default,
// and a kind listed twice takes the later number.
TracelleSettings bad_digits(std::initializer_list<std::pair<TracelleReply, int>> faults) {
    TracelleSettings s = with_channels(3);
    for (auto [reply, times] : faults) s.bad_digits[kind(reply)] = times;
    return s;
}
// Delays one kind of reply. The delay is a number of reads, not a time, and the other kinds answer
// as usual.
TracelleSettings slow(TracelleReply reply, std::uint32_t reads) {
    TracelleSettings s = with_channels(3);
    s.reply_delay[kind(reply)] = reads;
    return s;
}
TracelleSettings identifying_as(const char* text) {
    TracelleSettings s = with_channels(3);
    s.identity = text;
    return s;
}

// Cases that differ by one mark the limits: nine failed attempts are survived, ten end in an
// error. A refusal means two things: at memory 0 it is a failed attempt and is retried, at a later
// memory it is the normal end of the table. The last argument names each test after its case, so
// the names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DownloadEnding,
    testing::Values(
        Ending{"EmptyMemoryZero", [] { return with_channels(0); }, Dialog::complete, 0},
        Ending{"EmptyMemoryAfterThree", [] { return with_channels(3); }, Dialog::complete, 3},
        Ending{"RefusalAtFive", [] { return refusing_from(5); }, Dialog::complete, 5},
        Ending{"RefusalAtOne", [] { return refusing_from(1); }, Dialog::complete, 1},
        Ending{"RefusalOfZeroTenTimes", [] { return refusing_zero(-1); },
               Dialog::communication_error, 0},
        Ending{"RefusalOfZeroNineTimes", [] { return refusing_zero(9); }, Dialog::complete, 3},
        Ending{"TenBadFrequencyReplies",
               [] {
                   // The file is already open when memory 0 is asked for, so it exists but holds
                   // no record.
                   return bad_digits({{TracelleReply::frequency, 10}});
               },
               Dialog::communication_error, 0},
        Ending{"TenBadCountReplies",
               [] {
                   // Memory 0's frequency has arrived by then, yet no half record may appear: a
                   // line is written only when both replies are good.
                   return bad_digits({{TracelleReply::count, 10}});
               },
               Dialog::communication_error, 0},
        // Every request has ten attempts of its own.
        Ending{"NineBadFrequencyAndNineBadCountReplies",
               [] {
                   // An attempt counter shared by both requests would reach ten at the first bad
                   // count reply, 9 + 1, and end the download.
                   return bad_digits({{TracelleReply::frequency, 9}, {TracelleReply::count, 9}});
               },
               Dialog::complete, 3},
        Ending{"TenBadIdentifications",
               [] {
                   // Ten failures use up the attempts before the file is opened, hence no file
                   // rather than an empty one.
                   return bad_digits({{TracelleReply::identification, 10}});
               },
               Dialog::communication_error, std::nullopt},
        Ending{"NineBadIdentifications",
               [] {
                   // The tenth attempt succeeds and the download goes on to all three records.
                   return bad_digits({{TracelleReply::identification, 9}});
               },
               Dialog::complete, 3},
        Ending{"WrongIdentity", [] { return identifying_as("TRX"); }, Dialog::communication_error,
               std::nullopt},
        // Later than all ten attempts' poll limits together.
        Ending{"SilentRecorder", [] { return slow(TracelleReply::identification, 1'000'000); },
               Dialog::communication_error, std::nullopt},
        Ending{"CountJustInTime", [] { return slow(TracelleReply::count, 29'999); },
               Dialog::complete, 3},
        Ending{"CountTooLate", [] { return slow(TracelleReply::count, 1'000'000); },
               Dialog::communication_error, 0}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST(Download, OnlyYesAtTheConfirmationStartsIt) {
    // Esc, Enter and an unrelated key count as no, just like n. None of them leads to a dialog, so
    // no space follows the answer.
    for (const char* answer : {"n", "N", "\x1b", "\r", "x"}) {
        Session s(with_channels(3));
        ASSERT_TRUE(s.run(std::string(title) + "3" + answer + std::string(exit_keys)));
        // Not even the identification may be sent. The answer is shown as a number because Esc and
        // Enter do not print.
        EXPECT_TRUE(s.program.line.from_pc().empty()) << "answer " << int(answer[0]);
        EXPECT_FALSE(s.file());
        EXPECT_EQ(s.dialog(), Dialog::none);
    }
    for (const char* answer : {"y", "Y"}) {
        Session s(with_channels(3));
        ASSERT_TRUE(s.run(std::string(title) + "3" + answer + " " + std::string(exit_keys)));
        EXPECT_EQ(s.file_lines().size(), 3u) << answer;
    }
}

TEST(Download, RequestsOnTheWire) {
    Session s(with_channels(1));
    ASSERT_TRUE(s.run(download_keys(Dialog::complete)));
    // The memory number travels as two bytes of two decimal digits, high pair first. For each
    // memory 22 asks for the frequency and then 23 for the count. The empty memory 0001 is asked
    // for both, so the end is recognised only after its count reply.
    const std::vector<std::uint8_t> expected{
        0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD,              // identification
        0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x00, 0xFD,  // memory 0000
        0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x00, 0x00, 0xFD,
        0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x01, 0xFD,  // memory 0001, empty
        0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x00, 0x01, 0xFD};
    EXPECT_EQ(s.program.line.from_pc(), expected);
}

TEST(Download, MemoryNumbersCarryThroughEveryDigit) {
    // Memories 0 to 1234 are filled, so the last one asked for is the empty 1235. Its four digits
    // all differ, which would expose swapped digits or bytes.
    Session s(with_channels(1235));
    ASSERT_TRUE(s.run(download_keys(Dialog::complete)));
    EXPECT_EQ(s.file_lines().size(), 1235u);
    const auto& wire = s.program.line.from_pc();
    // 1235 is sent as decimal pairs 12 35; as a plain binary number it would be 04 D3.
    const std::vector<std::uint8_t> last{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x12, 0x35, 0xFD};
    // Stepping back nine bytes from the end is undefined on a shorter vector, so the length is
    // asserted first.
    ASSERT_GE(wire.size(), last.size());
    EXPECT_TRUE(std::equal(last.begin(), last.end(), wire.end() - 9));
}

TEST(Download, RecordsCarryTheDigitsAsTheRecorderSendsThem) {
    TracelleSettings settings;
    // The third value is the digit sent ahead of the count's five. It must not reach the record,
    // so 9 with 12345 still gives 12345. It does matter for the end of the table: a leading 1
    // keeps a zero count from stopping the download before the third memory.
    settings.memories = {{1'234'567'890, 12345, 9},  // count bytes 91 23 45
                         {146'520'000, 0, 1},        // count bytes 10 00 00: not empty
                         {5'000, 99'999, 0}};
    Session s(settings);
    ASSERT_TRUE(s.run(download_keys(Dialog::complete)));
    EXPECT_EQ(s.file_lines(),
              (std::vector<std::string>{"\"1234.567890\",12345", "\"0146.520000\",00000",
                                        "\"0000.005000\",99999"}));
}

TEST(Download, TenThousandMemoriesEndAfterNineThousandNineHundredNinetyNine) {
    // Memory numbers have four digits, so 10'000 memories fill the range 0000 to 9999 and no empty
    // one marks the end.
    Session s(with_channels(10'000));
    ASSERT_TRUE(s.run(download_keys(Dialog::none)));
    EXPECT_EQ(s.dialog(), Dialog::none);
    const auto lines = s.file_lines();
    // Asserted because back() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), 10'000u);
    EXPECT_EQ(lines.back(), record(channels(10'000).back()));
    EXPECT_EQ(s.heard(TracelleReply::frequency), 10'000);  // nothing asked after 9999
}

TEST(Download, EscDuringAMemoryEndsAtOnceKeepingTheRecordsBefore) {
    // Esc is tried in both halves of a memory: before its frequency is known, and when only the
    // count is still open.
    for (const TracelleReply at : {TracelleReply::frequency, TracelleReply::count}) {
        Session s(with_channels(100));
        pc::Screen during;
        s.recorder.heard = [&](const TracelleRequest& r) {
            if (r.kind == at && r.memory == 42) {
                // The screen is copied before the key is pressed, so it shows the download still
                // running.
                during = pc::screen();
                s.typist.press(esc);
            }
        };
        ASSERT_TRUE(s.run(download_keys(Dialog::none)));
        EXPECT_EQ(s.dialog(), Dialog::none);
        // Memories 0 to 41 are complete, which makes 42 records; memory 42 leaves nothing behind,
        // even when its frequency had been read.
        EXPECT_EQ(s.file_lines(), records(channels(100), 42));
        // Numbers 0 to 42 were asked for, one more than was recorded, and none after Esc.
        EXPECT_EQ(s.heard(TracelleReply::frequency), 43);
        // Only the progress text on the prompt line while the download runs.
        EXPECT_EQ(during.text(22, 19, 29), "Downloading Frequency Data...");
        // A text attribute holds the background colour in its high four bits and the foreground in
        // the low ones.
        EXPECT_EQ(during.at(22, 19).attr, pc::RED << 4 | pc::WHITE);
    }
}

TEST(Download, EscDuringTheIdentificationCreatesNoFile) {
    Session s(with_channels(3));
    s.recorder.heard = [&](const TracelleRequest& r) {
        if (r.kind == TracelleReply::identification) s.typist.press(esc);
    };
    ASSERT_TRUE(s.run(download_keys(Dialog::none)));
    EXPECT_EQ(s.dialog(), Dialog::none);
    EXPECT_FALSE(s.file());
    // Esc also stops the retries: a single request was sent, not ten.
    EXPECT_EQ(s.heard(TracelleReply::identification), 1);
}

TEST(Download, TenFailedIdentificationsAreTenRequests) {
    // A well-formed reply with the wrong identity is one more failed attempt, not an immediate
    // end.
    Session s(identifying_as("TRX"));
    ASSERT_TRUE(s.run(download_keys(Dialog::communication_error)));
    EXPECT_EQ(s.heard(TracelleReply::identification), 10);
    EXPECT_FALSE(s.file());
}

TEST(Download, RefusalOfMemoryZeroIsRetriedTenTimes) {
    Session s(refusing_zero(-1));
    ASSERT_TRUE(s.run(download_keys(Dialog::communication_error)));
    EXPECT_EQ(s.heard(TracelleReply::frequency), 10);
    // Comparing with an empty string also demands that the file exists, since an optional without
    // a value is unequal to it.
    EXPECT_EQ(s.file(), "");
}

TEST(Download, TenFailuresOfALaterMemoryKeepTheRecordsBefore) {
    Session s(with_channels(10));
    s.recorder.heard = [&](const TracelleRequest& r) {
        if (r.kind == TracelleReply::count && r.memory == 3) {
            // Set when the count of memory 3 is requested, so memories 0 to 2 were read without
            // faults. The callback runs again at each retry and would refill a finite number; -1
            // stays the same.
            s.recorder.settings().bad_digits[kind(TracelleReply::count)] = -1;
        }
    };
    ASSERT_TRUE(s.run(download_keys(Dialog::communication_error)));
    EXPECT_EQ(s.dialog(), Dialog::communication_error);
    EXPECT_EQ(s.file_lines(), records(channels(10), 3));
}

TEST(Download, FileThatCannotBeOpenedShowsFileErrorAfterTheIdentification) {
    Session s(with_channels(3));
    // Key 2 takes the new file name up to Enter, then the download is started and its dialog
    // answered.
    const std::string keys =
        std::string(title) + "2NODIR/FREQ.DAT\r" + "3y " + std::string(exit_keys);
    ASSERT_TRUE(s.run(keys));
    EXPECT_EQ(s.dialog(), Dialog::file_error);
    // One identification and no memory request place the failed open between the two.
    EXPECT_EQ(s.heard(TracelleReply::identification), 1);
    EXPECT_EQ(s.heard(TracelleReply::frequency), 0);
    EXPECT_FALSE(std::filesystem::exists(s.program.dir.path() / "NODIR"));
    // The default name is not used as a fallback.
    EXPECT_FALSE(s.file());
}

// The name field takes Esc and Tab as characters, as the PC's did; DOS could not open such a
// name, so the download shows FILE ERROR and no file is made.
TEST(Download, ANameWithAControlCharacterShowsFileErrorAndMakesNoFile) {
    // The question mark is a DOS wildcard and is refused like the control characters. In the first
    // name the point ends the hex escape; a hex digit there would become part of it.
    for (const std::string typed : {"esc\x1b.dat", "a\tb.dat", "\x01", "freq?.dat"}) {
        Session s(with_channels(3));
        const std::string keys =
            std::string(title) + "2" + typed + "\r3y " + std::string(exit_keys);
        ASSERT_TRUE(s.run(keys)) << typed;
        EXPECT_EQ(s.dialog(), Dialog::file_error) << typed;
        EXPECT_EQ(s.heard(TracelleReply::frequency), 0) << typed;
        // The whole directory is checked, so a file made under an altered name would be noticed
        // too.
        EXPECT_TRUE(std::filesystem::is_empty(s.program.dir.path())) << typed;
    }
}

TEST(Download, AppendsToWhatTheFileHolds) {
    Session s(with_channels(2));
    {
        // The inner block closes the stream, so the line is on disk before the program opens the
        // file.
        std::ofstream old(s.program.dir.path() / "FREQ.DAT");
        old << "earlier line\n";
    }
    const std::string once = std::string("3y ");
    // Both downloads run in one session, so the second must append to what the first has just
    // written.
    ASSERT_TRUE(s.run(std::string(title) + once + once + std::string(exit_keys)));
    const auto two = records(channels(2), 2);
    EXPECT_EQ(s.file_lines(),
              (std::vector<std::string>{"earlier line", two[0], two[1], two[0], two[1]}));
}

}  // namespace

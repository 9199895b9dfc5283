// MARDOCK's frequency data download, the whole program: keys typed, a Mardock on COM1, the
// screens a person sees, the file FREQ.DAT, the bytes on the wire.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "instruments/mardock.hpp"
#include "instruments/mardock_table.hpp"
#include "platform/console/screen.hpp"
#include "tests/support/harness.hpp"
#include "tools/MARDOCK/profile.hpp"

namespace {

using instruments::MardockMemory;
using instruments::MardockReply;
using instruments::MardockSettings;
using Bytes = std::vector<std::uint8_t>;

// What the screen shows where the dialog box stands (screen columns 21-60, rows 7-19).
std::string shown(const pc::Screen& s) {
    // text takes a column, a row and a length, so each length matches its title exactly, the
    // spaces around it included. The fallback returns the whole screen, so a failed comparison
    // prints what was really there.
    if (s.text(32, 13, 18) == "Download complete!") return "Download complete!";
    if (s.text(30, 8, 21) == " COMMUNICATION ERROR ") return "COMMUNICATION ERROR";
    if (s.text(35, 8, 12) == " FILE ERROR ") return "FILE ERROR";
    if (s.text(25, 8, 10) == "MAIN MENU:") return "main menu";
    return "something else:\n" + s.dump();
}

// Settings other than the table keep their defaults. A memory's number is its index, so with 25
// entries the numbers run from 0000 to 0024 and 0025 is the first one that reads as empty.
MardockSettings unit_with(std::size_t memories) {
    MardockSettings s;
    s.memories = instruments::generated_memories(memories);
    return s;
}

// The record a memory gives: "ffff.ffffff",ccccc
std::string record(const MardockMemory& m) {
    char text[32];
    // Division and remainder split the frequency at the megahertz: 146520000 gives 146 and 520000,
    // written "0146.520000". The count keeps its five lowest digits, so 912345 is written as
    // 12345.
    std::snprintf(text, sizeof text, "\"%04llu.%06llu\",%05u\n",
                  static_cast<unsigned long long>(m.frequency_hz / 1'000'000),
                  static_cast<unsigned long long>(m.frequency_hz % 1'000'000), m.count % 100'000);
    return text;
}

// The range is half open: from 1 to 4 gives memories 1, 2 and 3. The index is unchecked, so `to`
// must not exceed the size of the table.
std::string records(const std::vector<MardockMemory>& table, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += record(table[i]);
    return text;
}

// One program run against one unit. The keys start after the title screen's key.
class Session {
  public:
    explicit Session(MardockSettings settings)
        : unit(std::move(settings)), program(mardock::profile, unit) {}

    // Runs the program to its end; false when the keys ran out first (an unexpected wait).
    bool keys(std::string_view typed) {
        // The leading space answers the title screen, so a test's own keys start at the main menu.
        program.keys.keys(" ").keys(typed);
        return program.run();
    }
    // A missing file gives an empty optional, while a file without records gives "". The tests
    // rely on the difference to tell a download that never created the file from one that wrote
    // nothing.
    std::optional<std::string> file() const {
        return harness::read_file(program.dir.path() / "FREQ.DAT");
    }
    // What the first key wait after the download's confirmation showed.
    std::string after_download() const {
        const auto& screens = program.keys.screens();
        // Writing the bound as i + 1 < size keeps screens[i + 1] in range and, the size being
        // unsigned, also holds when there are no screens. The first confirmation found decides, so
        // with two downloads in one run the result is that of the first.
        for (std::size_t i = 0; i + 1 < screens.size(); ++i) {
            if (screens[i].text(34, 11, 13) == "Are you sure?" &&
                screens[i].text(28, 8, 25) == " DOWNLOAD FREQUENCY DATA ") {
                return shown(screens[i + 1]);
            }
        }
        // No test expects this text, so a run that never reached the confirmation fails its
        // comparison instead of passing by chance.
        return "no confirmation";
    }
    // What the PC sent, without the unit's replies, so requests counts attempts whether or not
    // they were answered.
    const Bytes& sent() const { return program.line.from_pc(); }
    // Requests of a kind the tool sent: the sub-command byte after FE FE adr E0 7F.
    int requests(std::uint8_t sub) const {
        int n = 0;
        const Bytes& b = sent();
        // The address byte b[i + 2] is left out of the comparison, so requests to B0 and B7 count
        // alike. The bound i + 5 keeps the sub-command inside the vector: an identification
        // request is 7 bytes long, and its 09 stands at offset 5.
        for (std::size_t i = 0; i + 5 < b.size(); ++i) {
            if (b[i] == 0xFE && b[i + 1] == 0xFE && b[i + 3] == 0xE0 && b[i + 4] == 0x7F &&
                b[i + 5] == sub) {
                ++n;
            }
        }
        return n;
    }

    // The unit must be declared before the program: members are built in this order and destroyed
    // in reverse, so the unit exists before the program is given it and is still there while the
    // program is torn down.
    instruments::Mardock unit;
    harness::Program program;
};

// Sub-commands that requests looks for. Identification carries no data; the other two are followed
// by the memory number in two packed decimal bytes.
constexpr std::uint8_t identification = 0x09;
constexpr std::uint8_t frequency = 0x40;
constexpr std::uint8_t count = 0x41;

TEST(MardockDownload, AnyKeyButYAtTheConfirmationSendsNothing) {
    for (const char* key : {"N", "n", "\x1b", "\r", "5"}) {
        Session run(unit_with(3));
        // 5 chooses the download, the key under test answers the confirmation, and 6 then y leaves
        // the program. No space is needed between them, because a refused download returns to the
        // main menu without a dialog.
        ASSERT_TRUE(run.keys(std::string("5") + key + "6y")) << key;
        EXPECT_TRUE(run.sent().empty()) << key;
        EXPECT_FALSE(run.file()) << key;
        EXPECT_EQ(run.after_download(), "main menu") << key;
    }
}

TEST(MardockDownload, YOrSmallYDownloadsEveryMemoryUpToTheFirstEmptyOne) {
    for (const char* key : {"Y", "y"}) {
        Session run(unit_with(25));
        // The space closes the "Download complete!" dialog before 6 and y leave the program.
        ASSERT_TRUE(run.keys(std::string("5") + key + " 6y")) << key;
        EXPECT_EQ(run.after_download(), "Download complete!");
        EXPECT_EQ(run.file(), records(run.unit.settings().memories, 0, 25));
        EXPECT_EQ(run.requests(count), 26);  // the empty memory 0025 too
        // The tone tells the outcomes apart: {1000, 100} on completion, {250, 500} on a
        // communication error, and none when the download ends without a dialog.
        EXPECT_EQ(run.program.keys.tones(), (std::vector<pc::Tone>{{1000, 100}}));
    }
}

TEST(MardockDownload, ConfirmsThenShowsDownloadingWhileItWorks) {
    // The unit looks at the screen when the first request reaches it.
    struct Watching final : instruments::Instrument {
        // Holds a reference, so the wrapped instrument must outlive this one. The test declares
        // the unit, the watcher and the program in that order for this reason.
        explicit Watching(instruments::Instrument& inner) : inner(inner) {}
        std::string_view name() const override { return inner.name(); }
        void line_changed(const pc::LineParams& p) override { inner.line_changed(p); }
        void receive(std::uint8_t byte, instruments::Output& out) override {
            // The screen is captured at the first byte and kept. Without the test on `seen`, later
            // bytes would overwrite it and the check would no longer prove that the message stood
            // there before the first request went out.
            if (seen.empty()) {
                seen = pc::screen().text(22, 19, 29);
                colour = pc::screen().at(22, 19).attr;
            }
            inner.receive(byte, out);
        }
        instruments::Instrument& inner;
        std::string seen;
        std::uint8_t colour = 0;
    };
    instruments::Mardock unit(unit_with(2));
    Watching watching(unit);
    harness::Program program(mardock::profile, watching);
    program.keys.keys(" 5y 6y");
    ASSERT_TRUE(program.run());
    // Each wait for a key leaves one screen: 0 is the title, 1 the main menu, 2 the confirmation.
    const pc::Screen& confirmation = program.keys.screens()[2];
    EXPECT_EQ(confirmation.text(28, 8, 25), " DOWNLOAD FREQUENCY DATA ");
    EXPECT_EQ(confirmation.text(34, 11, 13), "Are you sure?");
    EXPECT_EQ(confirmation.text(22, 19, 18), "Enter Selection...");
    EXPECT_EQ(watching.seen, "Downloading Frequency Data...");
    // The attribute holds the background in its high four bits and the text colour in the low
    // ones; the shift binds tighter than the bitwise or.
    EXPECT_EQ(watching.colour, pc::RED << 4 | pc::WHITE);
}

// Identification replies the tool must not accept: ten attempts, COMMUNICATION ERROR, no file.
TEST(MardockDownload, AnUnacceptedIdentificationEndsInCommunicationErrorWithoutAFile) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each one
        // changes the settings it is handed.
        void (*spoil)(MardockSettings&);
    };
    // Each case spoils one thing in an otherwise good unit. The first four are answered with a
    // wrong reply; with another address or data rate the unit stays silent, and the attempts have
    // to run out by waiting.
    const Case cases[] = {
        {"two digit bytes, end byte at 11", [](MardockSettings& s) { s.identity_digit_bytes = 2; }},
        {"another identity text", [](MardockSettings& s) { s.identity = "TRL"; }},
        {"small letters", [](MardockSettings& s) { s.identity = "mdk"; }},
        {"a digit byte that is not packed decimal",
         [](MardockSettings& s) { s.bad_digits[0].active = true; }},
        {"another address", [](MardockSettings& s) { s.address = 0xB1; }},
        {"another data rate", [](MardockSettings& s) { s.bits_per_second = 4800; }},
    };
    for (const Case& c : cases) {
        MardockSettings s = unit_with(5);
        c.spoil(s);
        Session run(s);
        ASSERT_TRUE(run.keys("5y 6y")) << c.what;
        EXPECT_EQ(run.after_download(), "COMMUNICATION ERROR") << c.what;
        EXPECT_EQ(run.requests(identification), 10) << c.what;
        // The tool asks for no memory until the identification is accepted, and the missing file
        // shows that it is not opened before then either.
        EXPECT_EQ(run.requests(frequency), 0) << c.what;
        EXPECT_FALSE(run.file()) << c.what;
        EXPECT_EQ(run.program.keys.tones(), (std::vector<pc::Tone>{{250, 500}})) << c.what;
    }
}

// MARDOCK waits 500,000 status reads for each byte: a reply that comes later misses its attempt.
TEST(MardockDownload, AReplyAfterThePollLimitMissesItsAttempt) {
    // The two delays sit on either side of the limit: 499,999 is still in time for the first
    // attempt, 500,000 is just too late. An empty table keeps the run short.
    for (std::uint32_t delay : {499'999u, 500'000u}) {
        MardockSettings s = unit_with(0);
        s.reply_delay = delay;
        Session run(s);
        ASSERT_TRUE(run.keys("5y 6y"));
        if (delay < 500'000) {
            EXPECT_EQ(run.requests(identification), 1);
            EXPECT_EQ(run.after_download(), "Download complete!");
        } else {
            // The late case checks just that the tool asked again, and leaves open how many
            // attempts follow.
            EXPECT_GT(run.requests(identification), 1);
        }
    }
}

TEST(MardockDownload, AFileThatCannotBeOpenedShowsFileErrorAfterTheIdentification) {
    Session run(unit_with(5));
    // 4 takes a file name up to Enter. Its directory does not exist, so opening fails. One
    // identification and no frequency request place the opening between the two.
    ASSERT_TRUE(run.keys("4NO/SUCH/DIR.DAT\r5y 6y"));
    EXPECT_EQ(run.after_download(), "FILE ERROR");
    EXPECT_EQ(run.requests(identification), 1);
    EXPECT_EQ(run.requests(frequency), 0);
}

TEST(MardockDownload, EmptyMemoryZeroCreatesTheFileWithNoRecord) {
    Session run(unit_with(0));
    ASSERT_TRUE(run.keys("5y 6y"));
    EXPECT_EQ(run.after_download(), "Download complete!");
    // An absent file would not compare equal to "", so this also proves that the file was created.
    EXPECT_EQ(run.file(), "");
}

TEST(MardockDownload, ARefusalOfMemoryZeroSkipsItWhicheverRequestItAnswers) {
    for (MardockReply refused : {MardockReply::frequency, MardockReply::count}) {
        MardockSettings s = unit_with(4);
        s.refuse_zero = refused;
        Session run(s);
        ASSERT_TRUE(run.keys("5y 6y"));
        EXPECT_EQ(run.after_download(), "Download complete!");
        // Memory 0000 is skipped and the download goes on: 0001 to 0003 are written, and the empty
        // 0004 ends it.
        EXPECT_EQ(run.file(), records(s.memories, 1, 4));
        // One request each: a refusal is not retried.
        EXPECT_EQ(run.requests(frequency), 5);
        // Frequency is asked for memories 0 to 4, five times. When the frequency of 0000 is
        // refused its count is never asked, which leaves four count requests; when the count
        // itself is refused there are five.
        EXPECT_EQ(run.requests(count), refused == MardockReply::frequency ? 4 : 5);
    }
}

TEST(MardockDownload, ARefusalLaterEndsQuietlyWithTheRecordsSoFar) {
    MardockSettings s = unit_with(20);
    // Unlike memory zero, a refused memory 0005 is not skipped but ends the download. Records 0 to
    // 4 are kept, and the sixth frequency request is the refused one.
    s.refuse_at = 5;
    Session run(s);
    ASSERT_TRUE(run.keys("5y6y"));  // no dialog waits for a key
    EXPECT_EQ(run.after_download(), "main menu");
    EXPECT_EQ(run.file(), records(s.memories, 0, 5));
    EXPECT_EQ(run.requests(frequency), 6);
    EXPECT_TRUE(run.program.keys.tones().empty());
}

TEST(MardockDownload, EachRequestHasItsOwnTenAttempts) {
    // Memory 0000 needs ten attempts for its frequency and ten more for its count.
    MardockSettings s = unit_with(2);
    // The fields are active, the memory where bad replies start, and how many are sent. Nine bad
    // replies make the tenth attempt the good one; if frequency and count shared ten attempts, the
    // eighteen failures would end the download.
    s.bad_digits[static_cast<int>(MardockReply::frequency)] = {true, 0, 9};
    s.bad_digits[static_cast<int>(MardockReply::count)] = {true, 0, 9};
    Session run(s);
    ASSERT_TRUE(run.keys("5y 6y"));
    EXPECT_EQ(run.after_download(), "Download complete!");
    EXPECT_EQ(run.file(), records(s.memories, 0, 2));
    // Ten for memory 0000, one for 0001 and one for the empty 0002.
    EXPECT_EQ(run.requests(frequency), 10 + 2);
    EXPECT_EQ(run.requests(count), 10 + 2);
}

TEST(MardockDownload, TenFailedAttemptsOfAMemoryRequestKeepTheRecordsSoFar) {
    for (MardockReply spoiled : {MardockReply::frequency, MardockReply::count}) {
        MardockSettings s = unit_with(20);
        // The number of bad replies stays at its default, which lasts through all ten attempts.
        s.bad_digits[static_cast<int>(spoiled)] = {true, 7};
        Session run(s);
        ASSERT_TRUE(run.keys("5y 6y"));
        EXPECT_EQ(run.after_download(), "COMMUNICATION ERROR");
        EXPECT_EQ(run.file(), records(s.memories, 0, 7));
        // Memories 0 to 6 take one request each, and memory 7 takes ten. Its record is missing
        // even when its frequency was read, since a record needs both values.
        EXPECT_EQ(run.requests(spoiled == MardockReply::frequency ? frequency : count), 7 + 10);
    }
}

TEST(MardockDownload, DigitsOfFrequencyAndCount) {
    MardockSettings s;
    // Whether a memory is empty depends on all six count digits, not on the five written: 100,000
    // gives 00000 and the download still continues. A frequency of zero with a count of 1 is a
    // used memory too.
    s.memories = {{146'520'000, 127},        // 00 00 52 46 01, 00 01 27
                  {1'234'567'890, 912'345},  // 90 78 56 34 12, 91 23 45: the top digit dropped
                  {9'999'999'999, 100'000},  // 10 00 00 writes 00000 but is not empty
                  {0, 1}};
    Session run(s);
    ASSERT_TRUE(run.keys("5y 6y"));
    EXPECT_EQ(run.file(),
              "\"0146.520000\",00127\n"
              "\"1234.567890\",12345\n"
              "\"9999.999999\",00000\n"
              "\"0000.000000\",00001\n");
}

TEST(MardockDownload, AppendsToAnExistingFile) {
    Session run(unit_with(2));
    {
        // The inner block closes the stream, so the old record is on disk before the program opens
        // the file.
        std::ofstream old(run.program.dir.path() / "FREQ.DAT");
        old << "\"0100.000000\",00001\n";
    }
    // Two downloads in one run: the space closes the first dialog, and the second download appends
    // after the first one's records.
    ASSERT_TRUE(run.keys("5y 5y 6y"));
    const std::string two = records(run.unit.settings().memories, 0, 2);
    EXPECT_EQ(run.file(), "\"0100.000000\",00001\n" + two + two);
}

TEST(MardockDownload, EscDuringTheDownloadDoesNotStopIt) {
    // Esc takes the place of the space that closes the dialog. The literal below is split after
    // \x1b because the 6 would otherwise be read as a further hex digit of the escape.
    Session run(unit_with(50));
    // Esc waits in the keyboard buffer until the closing dialog reads it.
    ASSERT_TRUE(
        run.keys("5y\x1b"
                 "6y"));
    EXPECT_EQ(run.after_download(), "Download complete!");
    EXPECT_EQ(run.file(), records(run.unit.settings().memories, 0, 50));
}

TEST(MardockDownload, TenThousandMemoriesEndAfter9999WithoutADialog) {
    // 9999 is the largest number two packed bytes can hold. The table is full, so no empty memory
    // ends the download, and the last request sent must be the count of 9999.
    Session run(unit_with(10'000));
    ASSERT_TRUE(run.keys("5y6y"));
    EXPECT_EQ(run.after_download(), "main menu");
    EXPECT_EQ(run.file(), records(run.unit.settings().memories, 0, 10'000));
    const Bytes& b = run.sent();
    // Guards the b.end() - 9 below, which would be invalid on a shorter vector.
    ASSERT_GE(b.size(), 9u);
    EXPECT_EQ(Bytes(b.end() - 9, b.end()),
              (Bytes{0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x41, 0x99, 0x99, 0xFD}));
}

// Rate and address: the unit answers only once both match the dialogs' choices.
TEST(MardockDownload, AUnitAt2400AndB7IsReachedOnlyWithBothSelected) {
    struct Case {
        const char* keys;
        bool reached;
    };
    // The first pair of keys is a menu choice and its option: 2 sets the rate, 3 the address. Rows
    // "2337" and "3723" show that their order does not matter.
    const Case cases[] = {
        {"", false},                      // 9600, B0
        {"23", false},                    // 2400, B0
        {"37", false},                    // 9600, B7
        {"2337", true},                   // 2400, B7
        {"3723", true}, {"2437", false},  // 1200, B7
    };
    for (const Case& c : cases) {
        MardockSettings s = unit_with(3);
        s.address = 0xB7;
        s.bits_per_second = 2400;
        Session run(s);
        ASSERT_TRUE(run.keys(std::string(c.keys) + "5y 6y")) << c.keys;
        EXPECT_EQ(run.after_download(), c.reached ? "Download complete!" : "COMMUNICATION ERROR")
            << c.keys;
        EXPECT_EQ(run.file().has_value(), c.reached) << c.keys;
        if (c.reached) {
            // The first 16 bytes are the 7-byte identification and the 9-byte frequency request
            // for memory 0000, both carrying the chosen address B7.
            EXPECT_EQ(Bytes(run.sent().begin(), run.sent().begin() + 16),
                      (Bytes{0xFE, 0xFE, 0xB7, 0xE0, 0x7F, 0x09, 0xFD,  //
                             0xFE, 0xFE, 0xB7, 0xE0, 0x7F, 0x40, 0x00, 0x00, 0xFD}));
            EXPECT_EQ(run.file(), records(s.memories, 0, 3));
        }
    }
}

TEST(MardockDownload, EveryRateOfTheDialogReachesAUnitSetToIt) {
    struct Case {
        char key;
        std::uint32_t bits_per_second;
    };
    // The first element names Case so that the type of the list can be deduced; the other braces
    // follow it.
    for (const Case c : {Case{'1', 9600}, {'2', 4800}, {'3', 2400}, {'4', 1200}, {'5', 300}}) {
        MardockSettings s = unit_with(2);
        s.bits_per_second = c.bits_per_second;
        Session run(s);
        ASSERT_TRUE(run.keys(std::string("2") + c.key + "5y 6y")) << c.key;
        // Checks the line as the PC set it, besides the records that arrived.
        EXPECT_EQ(run.program.line.params().bits_per_second, c.bits_per_second);
        EXPECT_EQ(run.file(), records(s.memories, 0, 2)) << c.bits_per_second;
    }
}

}  // namespace

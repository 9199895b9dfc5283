// RIVDL_20's memory data download, the whole program: keys typed, a Rivelon on COM1, the
// screens a person sees, the file MEMORY.TXT and the commands on the wire.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/rivelon.hpp"
#include "platform/console/screen.hpp"
#include "tests/support/harness.hpp"
#include "tools/RIVDL_20/profile.hpp"

namespace {

using instruments::RivelonContent;
using instruments::RivelonFault;
using instruments::RivelonLogEntry;
using instruments::RivelonMemory;
using Kind = RivelonFault::Kind;
using Banks = std::array<std::size_t, 10>;
using Lines = std::vector<std::string>;

// ---- What a download of some content must give, worked out from the content itself. ----

std::string day_of(const instruments::RivelonStamp& s) {
    using namespace std::chrono;
    // The index is std::chrono's C encoding of a weekday, which runs from 0 for Sunday to 6 for
    // Saturday, so Sunday must come first. For 12-31-2023 the encoding is 0 and the result is
    // "SUN".
    static const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const year_month_day date{year{s.year}, month{s.month}, day{s.day}};
    return names[weekday{sys_days{date}}.c_encoding()];
}

// The weekday is worked out from the date, so an expected line matches only if the instrument's
// weekday digit agrees with the calendar. The test that sends arbitrary weekday digits therefore
// builds its expectations by hand. A stamp with two-digit parts and a four-digit year takes 23
// characters.
std::string stamp_fields(const instruments::RivelonStamp& s) {
    char text[40];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u,%s,%02u-%02u-%04u", s.hour, s.minute, s.second,
                  day_of(s).c_str(), s.month, s.day, s.year);
    return text;
}

// Degrees have two digits for latitude and three for longitude, and minutes carry two decimals, as
// in "47:36.42N,122:19.76W". The leading zeros keep the result at 20 characters, on which the line
// lengths of 74 and 65 depend.
std::string fix_fields(const instruments::RivelonFix& f) {
    char text[40];
    std::snprintf(text, sizeof text, "%02u:%02u.%02u%c,%03u:%02u.%02u%c", f.latitude,
                  f.latitude_minutes, f.latitude_hundredths, f.north_south, f.longitude,
                  f.longitude_minutes, f.longitude_hundredths, f.east_west);
    return text;
}

// Whole megahertz and the remainder are split by integer division, so no digit is lost to
// rounding: 146520000 gives "0146" and "520000", hence "0146.520000". The cast makes the argument
// match %llu whatever type uint64_t is.
std::string mhz(std::uint64_t hz) {
    char text[24];
    std::snprintf(text, sizeof text, "%04llu.%06llu",
                  static_cast<unsigned long long>(hz / 1'000'000),
                  static_cast<unsigned long long>(hz % 1'000'000));
    return text;
}

// The head ends in a comma and takes 30 characters; the stamp adds 23, a comma 1 and the position
// 20, which makes 74. The frequency starts at offset 7, after "bb,nnn,", and a later test cuts it
// out from there.
std::string memory_line(std::size_t bank, std::size_t number, const RivelonMemory& m) {
    char head[64];
    std::snprintf(head, sizeof head, "%02zu,%03zu,%s,%05u,%02u,%u,", bank, number,
                  mhz(m.frequency_hz).c_str(), m.hits, m.strength, m.level);
    return head + stamp_fields(m.found) + "," + fix_fields(m.where);
}

// Entries are numbered from 0 through the whole log with five digits and have no bank, hits or
// level. The head is 21 characters, so the line comes to 65.
std::string log_line(std::size_t number, const RivelonLogEntry& e) {
    char head[40];
    std::snprintf(head, sizeof head, "%05zu,%s,%02u,", number, mhz(e.frequency_hz).c_str(),
                  e.strength);
    return head + stamp_fields(e.when) + "," + fix_fields(e.where);
}

// The order is part of the expectation: bank by bank, memories ascending within a bank, then the
// log. The tests of interrupted downloads take the first few of these lines as what must be left
// in the file.
Lines lines_of(const RivelonContent& c) {
    Lines lines;
    for (std::size_t b = 0; b < c.banks.size(); ++b) {
        for (std::size_t m = 0; m < c.banks[b].size(); ++m) {
            lines.push_back(memory_line(b, m, c.banks[b][m]));
        }
    }
    for (std::size_t n = 0; n < c.log.size(); ++n) lines.push_back(log_line(n, c.log[n]));
    return lines;
}

// Each line ends in a bare "\n", the last one too, so the number of newlines equals the number of
// lines and no lines give an empty string.
std::string file_of(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Pads the number to five digits with zeros on the left: "MF" and 1000 give "MF01000?". A number
// that already has five digits or more is left as it is, so no digits are cut off.
std::string query(const char* code, std::size_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return code + digits + "?";
}

// The commands of a download that goes through: "ID?"; six queries per used memory and the
// frequency query of the first unused one of a bank that is not full; four per log entry and
// the frequency query of the first unused entry of a log that is not full.
Lines commands_of(const RivelonContent& c) {
    Lines commands{"ID?"};
    for (std::size_t b = 0; b < c.banks.size(); ++b) {
        const std::size_t used = c.banks[b].size();
        for (std::size_t m = 0; m < used; ++m) {
            // The order of the codes matters, since tests compare the whole sequence. Bank and
            // memory share one number, the bank in the thousands: memory 7 of bank 3 is asked as
            // 3007, so "MF03007?" comes first and "MC03007?" last.
            for (const char* code : {"MF", "MH", "MS", "ML", "MT", "MC"}) {
                commands.push_back(query(code, b * 1000 + m));
            }
        }
        // The unused memory's frequency query is what ends a bank early. A bank with 2 memories
        // gives twelve queries and then the third memory's "MF"; a bank with 100 ends by count and
        // gives no extra query.
        if (used < 100) commands.push_back(query("MF", b * 1000 + used));
    }
    for (std::size_t n = 0; n < c.log.size(); ++n) {
        for (const char* code : {"LF", "LS", "LT", "LC"}) commands.push_back(query(code, n));
    }
    // The log ends the same way, at 1919 entries instead of 100: with 2 entries the last command
    // is "LF00002?", with 1919 it is "LC01918?".
    if (c.log.size() < 1919) commands.push_back(query("LF", c.log.size()));
    return commands;
}

// The seed is fixed by default so that tests need only give sizes. Banks left out of the braces
// are zero, so content({2}, 2) has two memories in bank 0, none in the other nine banks, and two
// log entries.
RivelonContent content(Banks used, std::size_t log, std::uint32_t seed = 7) {
    return RivelonContent::generated(used, log, seed);
}

// ---- One program run. ----

// The instrument as the tool's line sees it, noting the dialog box's prompt row (box row 13)
// each time a command line reaches it.
class Watched final : public instruments::Instrument {
  public:
    explicit Watched(instruments::Instrument& inner) : inner_(inner) {}
    std::string_view name() const override { return inner_.name(); }
    void line_changed(const pc::LineParams& p) override { inner_.line_changed(p); }
    void receive(std::uint8_t byte, instruments::Output& out) override {
        // The screen is read before the CR is passed on, so the row is what was shown while the
        // command was being sent, not what its reply led to. A repeated command adds another
        // entry, which keeps this list in step with Session::sent().
        if (byte == '\r') {
            prompts.push_back(pc::screen().text(21, 19, 40));
            if (!first) first = pc::screen();
        }
        inner_.receive(byte, out);
    }
    Lines prompts;                    // one per command
    std::optional<pc::Screen> first;  // the screen as the first command went out

  private:
    // Held by reference and not owned: the wrapped instrument must outlive this object.
    instruments::Instrument& inner_;
};

// What the dialog box shows (screen columns 21-60, rows 7-19).
std::string shown(const pc::Screen& s) {
    // The texts are looked for at fixed columns and rows, so a dialog drawn in the wrong place is
    // not recognised. In that case the whole screen is returned, and the failed comparison prints
    // it.
    if (s.text(32, 13, 18) == "Download complete!") return "Download complete!";
    if (s.text(30, 8, 21) == " COMMUNICATION ERROR ") return "COMMUNICATION ERROR";
    if (s.text(35, 8, 12) == " FILE ERROR ") return "FILE ERROR";
    if (s.text(25, 8, 10) == "MAIN MENU:") return "main menu";
    return "something else:\n" + s.dump();
}

class Session {
  public:
    explicit Session(RivelonContent c, std::vector<RivelonFault> faults = {})
        : rivelon(std::move(c), std::move(faults)),
          watched(rivelon),
          program(rivdl_20::profile, watched) {}

    // The title screen's key, then `typed`; true when the program ran to its end.
    bool keys(std::string_view typed) {
        // The first key leaves the title screen, so screens()[0] is the title, [1] the main menu
        // and [2] what the first key of `typed` opened. Tests that index the screens count on
        // this.
        program.keys.keys(" ").keys(typed);
        return program.run();
    }
    // A download confirmed with "y", its closing dialog, then the exit.
    bool download() { return keys("3y 4y"); }

    // No value and an empty string mean different things to the tests: the first is a file that
    // was never created, the second one that was opened but got no lines.
    std::optional<std::string> file() const {
        return harness::read_file(program.dir.path() / "MEMORY.TXT");
    }
    // The closing dialog of the last download: the third key wait from the end, before the
    // main menu's and the exit confirmation's.
    std::string after_download() const {
        const auto& screens = program.keys.screens();
        // For "3y 4y" there are six screens: title, menu, confirmation, closing dialog, menu and
        // exit confirmation, so index 6 - 3 = 3 is the dialog. Counting from the end keeps this
        // right when other keys come first, but `typed` must end in " 4y".
        return screens.size() > 3 ? shown(screens[screens.size() - 3]) : "no screen";
    }
    // Every command line the tool sent, without its CR.
    Lines sent() const {
        Lines commands;
        std::string line;
        for (std::uint8_t byte : program.line.from_pc()) {
            if (byte == '\r') {
                commands.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(byte));
            }
        }
        // A command cut off before its CR is kept and marked, so that it makes a comparison fail
        // instead of vanishing.
        if (!line.empty()) commands.push_back(line + "(no CR)");
        return commands;
    }

    // The order of these members matters, because they are initialised in this order: watched
    // refers to rivelon, and program is given watched as its line.
    instruments::Rivelon rivelon;
    Watched watched;
    harness::Program program;
};

const std::vector<pc::Tone> completion_beep{{1000, 100}};
const std::vector<pc::Tone> error_beep{{250, 500}};

// ---- The cases. ----

TEST(RivdlDownload, AnyKeyButYAtTheConfirmationSendsNothingAndCreatesNoFile) {
    // The "3" shows that the menu's own download key is not taken as consent in the dialog. A
    // cancelled confirmation returns to the menu without a further key, so "4y" follows directly
    // and the menu is screen 3.
    for (const char* key : {"N", "n", "\x1b", "\r", "3"}) {
        Session run(content({2}, 2));
        ASSERT_TRUE(run.keys(std::string("3") + key + "4y")) << key;
        EXPECT_TRUE(run.program.line.from_pc().empty()) << key;
        EXPECT_FALSE(run.file()) << key;
        EXPECT_EQ(shown(run.program.keys.screens().at(3)), "main menu") << key;
    }
}

TEST(RivdlDownload, YOrSmallYDownloadsEveryMemoryThenTheLog) {
    for (const char* key : {"Y", "y"}) {
        // The sizes mix empty, partly used and full banks: 123 memories and 25 log entries, so 148
        // lines. The commands are 1 + 123 * 6 + 9 for the banks that are not full + 25 * 4 + 1,
        // which is 849.
        const RivelonContent c = content({3, 0, 100, 7, 0, 0, 1, 0, 0, 12}, 25);
        Session run(c);
        ASSERT_TRUE(run.keys(std::string("3") + key + " 4y")) << key;
        EXPECT_EQ(run.after_download(), "Download complete!") << key;
        EXPECT_EQ(run.file(), file_of(lines_of(c))) << key;
        EXPECT_EQ(run.sent(), commands_of(c)) << key;
        EXPECT_EQ(run.program.keys.tones(), completion_beep) << key;
    }
}

TEST(RivdlDownload, ConfirmationGivesWayToTheProgressTexts) {
    Session run(content({1}, 1));
    ASSERT_TRUE(run.download());
    const pc::Screen& asked = run.program.keys.screens()[2];
    EXPECT_EQ(asked.text(29, 8, 22), " DOWNLOAD MEMORY DATA ");
    EXPECT_EQ(asked.text(34, 11, 13), "Are you sure?");
    EXPECT_EQ(asked.text(27, 13, 27), "Press 'Y' to download data,");
    EXPECT_EQ(asked.text(27, 14, 27), "or any other key to cancel.");
    EXPECT_EQ(asked.text(22, 19, 18), "Enter Selection...");

    // Without this check the dereference below would be undefined if no command had gone out.
    ASSERT_TRUE(run.watched.first);
    const pc::Screen& s = *run.watched.first;  // as "ID?" went out
    EXPECT_EQ(s.text(21, 11, 40), std::string(40, ' '));
    EXPECT_EQ(s.text(21, 13, 40),
              "    "
              "    Download In Progress...     "
              "    ");
    EXPECT_EQ(s.text(21, 14, 40), std::string(40, ' '));
    EXPECT_EQ(s.text(21, 19, 40), " Attempting To Connect...    " + std::string(11, ' '));
    // The background colour is in the high four bits of the attribute and the text colour in the
    // low four. Column 29 is the "D" of "Download", and column 22 of row 19 is the "A" of
    // "Attempting".
    EXPECT_EQ(s.at(29, 13).attr, pc::RED << 4 | pc::YELLOW);
    EXPECT_EQ(s.at(22, 19).attr, pc::RED << 4 | pc::WHITE);
    EXPECT_EQ(s.text(29, 8, 22), " DOWNLOAD MEMORY DATA ");  // the title stays
}

TEST(RivdlDownload, TheRecordCountGrowsInPlaceBehindDownloadedRecord) {
    const RivelonContent c = content({2, 1}, 2);
    Session run(c);
    ASSERT_TRUE(run.download());
    const Lines& p = run.watched.prompts;  // one per command, in the order of sent()
    // The count starts at offset 21 and is written over spaces, so the row stays 40 characters
    // wide whatever the number of digits.
    const auto row = [](const char* count) {
        std::string text = std::string(" Downloaded Record:          ") + std::string(11, ' ');
        const std::string n = count;
        text.replace(21, n.size(), n);  // box column 22
        return text;
    };
    ASSERT_EQ(p.size(), run.sent().size());
    EXPECT_EQ(p[0], " Attempting To Connect...    " + std::string(11, ' '));  // ID?
    // The count is of finished records. It is blank while the first one is being read, not "0".
    // Six queries make a memory, so it reads 1 at command 7 and 2 at command 13, and 5 after 2 + 1
    // memories and 2 log entries.
    EXPECT_EQ(p[1], row(""));                                                 // MF00000?
    EXPECT_EQ(p[7], row("1"));                                                // MF00001?
    EXPECT_EQ(p[13], row("2"));                                               // MF00002?
    EXPECT_EQ(p.back(), row("5"));                                            // LF00002?
}

TEST(RivdlDownload, AFileThatCannotBeOpenedShowsFileErrorAndSendsNothing) {
    Session run(content({2}, 2));
    // Menu choice 2 takes the file name, ended by Enter. Its directory does not exist, so opening
    // fails, and the empty line traffic below shows that the file is opened before "ID?" is sent.
    ASSERT_TRUE(run.keys("2no/such/dir.txt\r3y 4y"));
    EXPECT_EQ(run.after_download(), "FILE ERROR");
    EXPECT_TRUE(run.program.line.from_pc().empty());
    EXPECT_EQ(run.program.keys.tones(), error_beep);
}

// An instrument that never identifies itself: "ID?" ten times, the file left (created empty),
// COMMUNICATION ERROR, and "Downloaded Record:" never shown.
TEST(RivdlDownload, NoIdentificationEndsInCommunicationErrorWithTheFileLeftEmpty) {
    struct Case {
        const char* what;
        std::vector<RivelonFault> faults;
        std::string identity = "RVN";
    };
    const Case cases[] = {
        {"no answer", {{Kind::silent, ""}}},
        {"other identity letters", {}, "RVX"},
        {"small identity letters", {}, "rvn"},
        {"a space among the digits", {{Kind::space, "ID"}}},
        {"CR one position early", {{Kind::short_reply, "ID"}}},
        {"CR one position late", {{Kind::long_reply, "ID"}}},
    };
    for (const Case& k : cases) {
        RivelonContent c = content({5}, 5);
        c.identity = k.identity;
        Session run(c, k.faults);
        ASSERT_TRUE(run.download()) << k.what;
        EXPECT_EQ(run.after_download(), "COMMUNICATION ERROR") << k.what;
        EXPECT_EQ(run.sent(), Lines(10, "ID?")) << k.what;
        EXPECT_EQ(run.file(), "") << k.what;
        EXPECT_EQ(run.program.keys.tones(), error_beep) << k.what;
        // The prompts are checked at each of the ten attempts, since the closing dialog alone
        // would not show that the record text had appeared for a moment.
        for (const std::string& prompt : run.watched.prompts) {
            EXPECT_EQ(prompt.find("Downloaded Record:"), std::string::npos) << k.what;
        }
    }
}

// A reply spoiled once is refused and its command sent again at once; the download then goes
// on as if nothing had happened.
TEST(RivdlDownload, EachMalformedReplyIsRefusedAndAskedAgain) {
    struct Case {
        const char* command;
        Kind kind;
        const char* text = "";
    };
    // Many of the literal replies have the right length and one wrong character, such as a comma
    // for the decimal point or LF for CR, so a length check alone would accept them. Others are
    // well formed but carry another command's letters, as "ML12" in answer to "MS00001?".
    const Case cases[] = {
        {"ID?", Kind::identity},
        {"ID?", Kind::lower_case},
        {"ID?", Kind::text, "IDRVN20411A\r"},
        {"MF00000?", Kind::short_reply},
        {"MF00000?", Kind::long_reply},
        {"MF00000?", Kind::space},
        {"MF00000?", Kind::text, "MF0146.52000 \r"},
        {"MF00000?", Kind::text, "MF0146,520000\r"},
        {"MF00000?", Kind::text, "MH0146.520000\r"},
        {"MF00000?", Kind::text, "MF0146.520000\n"},
        {"MH00000?", Kind::short_reply},
        {"MH00000?", Kind::long_reply},
        {"MH00000?", Kind::space},
        {"MS00001?", Kind::short_reply},
        {"MS00001?", Kind::text, "ML12\r"},
        {"ML00001?", Kind::long_reply},
        {"ML00001?", Kind::text, "MLx\r"},
        {"MT00000?", Kind::space},
        {"MT00000?", Kind::text, "MT12:00:00,x,03-04-2024\r"},
        {"MT00000?", Kind::text, "MT12:00:00;1,03-04-2024\r"},
        {"MT00000?", Kind::text, "MT12:00:00,1,03-04-202\r"},
        {"MT00000?", Kind::text, "MT12.00:00,1,03-04-2024\r"},
        {"MC00001?", Kind::lower_case},
        {"MC00001?", Kind::text, "MC47:36.42N,122:19.76w\r"},
        {"MC00001?", Kind::text, "MC47:36.42X,122:19.76W\r"},
        {"MC00001?", Kind::text, "MC47:36.42N,122:19.76W \r"},
        {"MC00001?", Kind::text, "MC47:36.42N 122:19.76W\r"},
        {"LF00000?", Kind::space},
        {"LF00001?", Kind::text, "MF0146.520000\r"},
        {"LS00000?", Kind::long_reply},
        {"LT00001?", Kind::short_reply},
        {"LC00000?", Kind::lower_case},
        {"LC00001?", Kind::text, "LC47:36.42S,122:19.76\r"},
    };
    const RivelonContent c = content({2}, 2);
    for (const Case& k : cases) {
        // The target is the command without its "?".
        const std::string target =
            std::string(k.command).substr(0, std::string(k.command).size() - 1);
        Session run(c, {{k.kind, target, 1, 0, k.text}});
        ASSERT_TRUE(run.download()) << k.command << " " << static_cast<int>(k.kind) << k.text;
        Lines expected = commands_of(c);
        const auto at = std::find(expected.begin(), expected.end(), k.command);
        ASSERT_NE(at, expected.end());
        // The repeat goes beside the original, so a spoiled "MH00000?" must appear twice in a row,
        // before "MS00000?". A tool that started the record again would send "MF00000?" in between
        // and fail.
        expected.insert(at, k.command);
        EXPECT_EQ(run.sent(), expected) << k.command << " " << k.text;
        EXPECT_EQ(run.file(), file_of(lines_of(c))) << k.command << " " << k.text;
        EXPECT_EQ(run.after_download(), "Download complete!") << k.command << " " << k.text;
        // Shows that the fault really took place; a target that matched no command would otherwise
        // test nothing.
        EXPECT_EQ(run.rivelon.spoiled(), 1u) << k.command;
    }
}

TEST(RivdlDownload, AReplyNineTimesSpoiledIsTakenAtTheTenthAttempt) {
    const RivelonContent c = content({1}, 0);
    Session run(c, {{Kind::short_reply, "MT00000", 9}});
    ASSERT_TRUE(run.download());
    EXPECT_EQ(run.after_download(), "Download complete!");
    const Lines sent = run.sent();
    // Nine refused replies and one accepted make ten, the same number of attempts after which a
    // download gives up, so this is the last chance to succeed.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "MT00000?"), 10);
    EXPECT_EQ(run.file(), file_of(lines_of(c)));
}

TEST(RivdlDownload, ASlowReplyWithinThePollLimitIsTakenAtOnce) {
    const RivelonContent c = content({1}, 0);
    Session run(c, {{Kind::delay, "", 0, 400'000}});
    ASSERT_TRUE(run.download());
    // Equality with the plain command list shows that no command was repeated while its reply was
    // late.
    EXPECT_EQ(run.sent(), commands_of(c));
    EXPECT_EQ(run.file(), file_of(lines_of(c)));
}

TEST(RivdlDownload, AnEmptyBankZeroGoesOnWithBankOne) {
    const RivelonContent c = content({0, 2}, 0);
    Session run(c);
    ASSERT_TRUE(run.download());
    const Lines sent = run.sent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(Lines(sent.begin(), sent.begin() + 4),
              (Lines{"ID?", "MF00000?", "MF01000?", "MH01000?"}));
    EXPECT_EQ(run.file(), file_of(lines_of(c)));
}

TEST(RivdlDownload, AFullBankGivesAHundredLinesAndMemoryHundredIsNeverAsked) {
    const RivelonContent c = content({100, 1}, 0);
    Session run(c);
    ASSERT_TRUE(run.download());
    const Lines sent = run.sent();
    const auto last_of_bank = std::find(sent.begin(), sent.end(), "MC00099?");
    ASSERT_NE(last_of_bank, sent.end());
    // After memory 99 the next bank's number is 1000, not 100, so the step to a new bank must not
    // be a plain increment.
    EXPECT_EQ(*(last_of_bank + 1), "MF01000?");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "MF00100?"), 0);
    const std::string file = run.file().value_or("");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 101);
    EXPECT_EQ(file, file_of(lines_of(c)));
}

TEST(RivdlDownload, NoMemoriesAndAnEmptyLogAskElevenFrequenciesAndWriteNothing) {
    Session run(content({}, 0));
    ASSERT_TRUE(run.download());
    EXPECT_EQ(run.sent(),
              (Lines{"ID?", "MF00000?", "MF01000?", "MF02000?", "MF03000?", "MF04000?", "MF05000?",
                     "MF06000?", "MF07000?", "MF08000?", "MF09000?", "LF00000?"}));
    EXPECT_EQ(run.file(), "");
    EXPECT_EQ(run.after_download(), "Download complete!");
}

TEST(RivdlDownload, AFullLogGivesExactly1919LinesAndEntry1919IsNeverAsked) {
    const RivelonContent c = content({}, 1919);
    Session run(c);
    ASSERT_TRUE(run.download());
    const Lines sent = run.sent();
    EXPECT_EQ(sent.back(), "LC01918?");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "LF01919?"), 0);
    const Lines lines = lines_of(c);
    ASSERT_EQ(lines.size(), 1919u);
    EXPECT_EQ(lines.back().substr(0, 6), "01918,");
    EXPECT_EQ(run.file(), file_of(lines));
    EXPECT_EQ(sent, commands_of(c));
    EXPECT_EQ(run.after_download(), "Download complete!");
}

TEST(RivdlDownload, EveryLineHasItsLayoutAndLength) {
    Session run(content({3}, 3));
    ASSERT_TRUE(run.download());
    const std::string file = run.file().value_or("");
    const auto matches = [](const std::string& line, std::string_view pattern) {
        // The lengths are compared first, so the loop can index both strings with one counter. In
        // a pattern, d is a digit, W a capital letter and H one of N, S, E and W; other characters
        // stand for themselves.
        if (line.size() != pattern.size()) return false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char p = pattern[i], c = line[i];
            const bool ok = p == 'd'   ? c >= '0' && c <= '9'
                            : p == 'W' ? c >= 'A' && c <= 'Z'
                            : p == 'H' ? std::string_view("NSEW").find(c) != std::string_view::npos
                                       : c == p;
            if (!ok) return false;
        }
        return true;
    };
    const std::string_view memory =
        "dd,ddd,dddd.dddddd,ddddd,dd,d,dd:dd:dd,WWW,dd-dd-dddd,dd:dd.ddH,ddd:dd.ddH";
    const std::string_view log =
        "ddddd,dddd.dddddd,dd,dd:dd:dd,WWW,dd-dd-dddd,dd:dd.ddH,ddd:dd.ddH";
    // Guards the patterns themselves: a character lost in typing would fail here and not look like
    // a fault in the file.
    ASSERT_EQ(memory.size(), 74u);
    ASSERT_EQ(log.size(), 65u);
    std::size_t start = 0;
    for (int n = 0; n < 6; ++n) {
        const std::size_t end = file.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = file.substr(start, end - start);
        EXPECT_TRUE(matches(line, n < 3 ? memory : log)) << line;
        start = end + 1;
    }
    // After the sixth line's newline nothing may follow, so start must have reached the end of the
    // file.
    EXPECT_EQ(start, file.size());
}

TEST(RivdlDownload, AFrequencyWithAnyDigitNotZeroIsNotEmpty) {
    // Each value has a single digit that is not zero, at a different place: 1 gives "0000.000001"
    // and 1000000000 gives "1000.000000". An emptiness test that looked only at the megahertz
    // would end the bank at the first of them.
    for (std::uint64_t hz : {1ull, 10ull, 100'000ull, 1'000'000ull, 1'000'000'000ull}) {
        RivelonContent c = content({1}, 1);
        c.banks[0][0].frequency_hz = hz;
        c.log[0].frequency_hz = hz;
        Session run(c);
        ASSERT_TRUE(run.download()) << hz;
        EXPECT_EQ(run.sent(), commands_of(c)) << hz;
        const Lines lines = lines_of(c);
        EXPECT_EQ(lines[0].substr(7, 11), mhz(hz));
        EXPECT_EQ(run.file(), file_of(lines)) << hz;
    }
}

TEST(RivdlDownload, TheWeekdayDigitChoosesTheDayName) {
    // Digits 7 to 9 name no weekday and fall back to "SUN". The dates stay the same for all ten
    // digits, so the name must come from the digit: with 3 both lines say "WED", although
    // 12-31-2023 was a Sunday.
    const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU",
                                 "FRI", "SAT", "SUN", "SUN", "SUN"};
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string memory = std::string("MT23:59:58,") + digit + ",12-31-2023\r";
        const std::string entry = std::string("LT00:00:01,") + digit + ",01-01-2024\r";
        Session run(content({1}, 1),
                    {{Kind::text, "MT00000", 0, 0, memory}, {Kind::text, "LT00000", 0, 0, entry}});
        ASSERT_TRUE(run.download()) << digit;
        const std::string file = run.file().value_or("");
        const std::string name = names[digit - '0'];
        EXPECT_NE(file.find(",23:59:58," + name + ",12-31-2023,"), std::string::npos) << digit;
        EXPECT_NE(file.find(",00:00:01," + name + ",01-01-2024,"), std::string::npos) << digit;
    }
}

TEST(RivdlDownload, AFailureInTheMiddleOfABankKeepsTheLinesBeforeIt) {
    const RivelonContent c = content({8, 4}, 3);
    Session run(c, {{Kind::space, "MH00005"}});
    ASSERT_TRUE(run.keys("3y 4y"));
    EXPECT_EQ(run.after_download(), "COMMUNICATION ERROR");
    const Lines all = lines_of(c);
    EXPECT_EQ(run.file(), file_of(Lines(all.begin(), all.begin() + 5)));
    const Lines sent = run.sent();
    const Lines all_commands = commands_of(c);
    // That is "ID?", five whole memories of six queries and "MF00005?", 32 commands in all; the
    // ten attempts at "MH00005?" follow. Memory 5 has its frequency by then but leaves no line,
    // because a line is written only for a complete record.
    Lines expected(all_commands.begin(), all_commands.begin() + 1 + 5 * 6 + 1);
    expected.insert(expected.end(), 10, "MH00005?");
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(run.program.keys.tones(), error_beep);
}

TEST(RivdlDownload, AFailureInTheLogKeepsEveryMemoryLine) {
    const RivelonContent c = content({2, 0, 1}, 4);
    Session run(c, {{Kind::silent, "LC00002"}});
    ASSERT_TRUE(run.download());
    EXPECT_EQ(run.after_download(), "COMMUNICATION ERROR");
    const Lines all = lines_of(c);
    // Three memory lines and log entries 0 and 1 remain. The failing query is the last of the four
    // for entry 2, so even a record lacking only its position is left out.
    EXPECT_EQ(run.file(), file_of(Lines(all.begin(), all.begin() + 3 + 2)));
    EXPECT_EQ(run.sent().back(), "LC00002?");
}

TEST(RivdlDownload, ADownloadAppendsToWhatTheFileHolds) {
    const RivelonContent c = content({1}, 1);
    Session run(c);
    {
        // The file is written and closed before the program runs, in the directory the program
        // will use, so that the download finds it already there.
        std::FILE* f = std::fopen((run.program.dir.path() / "MEMORY.TXT").c_str(), "w");
        std::fputs("kept\n", f);
        std::fclose(f);
    }
    ASSERT_TRUE(run.keys("3y 3y 4y"));  // twice
    EXPECT_EQ(run.file(), "kept\n" + file_of(lines_of(c)) + file_of(lines_of(c)));
    Lines twice = commands_of(c);
    const Lines once = commands_of(c);
    // The second download starts again from "ID?" and memory 0, keeping nothing from the first, so
    // the file holds the same lines twice after the text that was there before.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(run.sent(), twice);
}

}  // namespace

// DOS-style names on a case-sensitive file system, and the output streams they open.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/exit_reports.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/shutdown_steps.hpp"
#include "tests/support/scratch_directory.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch directory that is the working directory while the test runs, with a few files.
class FilesTest : public ::testing::Test {
  protected:
    // The scratch directory has to be entered first, because the folders and files after it are
    // made by relative paths. Every file starts as "old\n", so a test can tell appending from
    // overwriting. Three names differ only in case, which takes a case-sensitive file system.
    void SetUp() override {
        dir_.emplace("halvern-files");
        for (const char* dir : {"Sub/Inner", "MiXeD"}) fs::create_directories(dir);
        for (const char* file : {"data.txt", "Sub/Inner/freq.dat", "MiXeD/x.TXT", "Notes.txt",
                                 "notes.TXT", "NOTES.TXT"}) {
            write(file, "old\n");
        }
    }
    // Streams are closed before the directory goes, since a failed ASSERT leaves a test before its
    // own fclose and would leave its stream open.
    void TearDown() override {
        pc::close_all_files();
        dir_.reset();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk on return.
    // The name goes to the system unmapped, case and bytes as given.
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream(path) << text;
    }
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<test_support::WorkingDirectory> dir_;
};

TEST_F(FilesTest, NamesReachExistingComponentsWhateverTheirCase) {
    struct Case {
        const char* typed;
        const char* reached;
    };
    // "Notes.TXT" matches three files but none exactly; 'O' (0x4F) sorts before 'o' (0x6F), so
    // NOTES.TXT comes first. A doubled separator collapses, while "." and ".." stay. Below a
    // folder that is not found, the rest is kept as typed.
    constexpr std::array<Case, 13> cases = {{
        {"DATA.TXT", "data.txt"},
        {"data.txt", "data.txt"},
        {"Data.Txt", "data.txt"},
        {"SUB\\INNER\\FREQ.DAT", "Sub/Inner/freq.dat"},
        {"sub/inner/FREQ.DAT", "Sub/Inner/freq.dat"},
        {"MIXED\\X.TXT", "MiXeD/x.TXT"},
        {"SUB\\\\INNER\\FREQ.DAT", "Sub/Inner/freq.dat"},
        {".\\DATA.TXT", "./data.txt"},
        {"SUB\\..\\DATA.TXT", "Sub/../data.txt"},
        {"notes.TXT", "notes.TXT"},  // the exact name wins
        {"Notes.TXT", "NOTES.TXT"},  // else the first in name order
        {"NEW.TXT", "NEW.TXT"},
        {"SUB\\NEWDIR\\DATA.TXT", "Sub/NEWDIR/DATA.TXT"},
    }};
    for (const auto& c : cases) EXPECT_EQ(pc::map_dos_name(c.typed), c.reached) << c.typed;
}

TEST_F(FilesTest, AbsoluteNamesAreMappedFromTheRoot) {
    std::string upper = (dir_->path() / "SUB\\INNER\\FREQ.DAT").string();
    // The scratch directory's own path is upper-cased too, so each component from the root down
    // has to be found again. The parameter is unsigned char because toupper is undefined for
    // negative values other than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_EQ(pc::map_dos_name(upper), (dir_->path() / "Sub/Inner/freq.dat").string());
    std::string backslashed = (dir_->path() / "SUB/INNER/NEW.DAT").string();
    // This turns the leading slash as well, so a name that starts with a backslash must count as
    // absolute. NEW.DAT does not exist and keeps its typed case.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(pc::map_dos_name(backslashed), (dir_->path() / "Sub/Inner/NEW.DAT").string());
}

TEST_F(FilesTest, AppendTextModeAddsLinesToTheExistingFile) {
    std::FILE* f = pc::fopen("DATA.TXT", "at");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n", "\"0145.500000\",0007");
    EXPECT_EQ(pc::fclose(f), 0);
    // The old line is still there and the new one ends in a bare LF, with no CR added by the "t"
    // in the mode.
    EXPECT_EQ(read("data.txt"), "old\n\"0145.500000\",0007\n");
    EXPECT_FALSE(fs::exists("DATA.TXT"));
}

TEST_F(FilesTest, AFileThatDoesNotExistIsCreatedUnderTheNameGiven) {
    std::FILE* f = pc::fopen("SUB\\INNER\\MEMORY.TXT", "at");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n", "1,2");
    pc::fclose(f);
    EXPECT_EQ(read("Sub/Inner/MEMORY.TXT"), "1,2\n");
}

TEST_F(FilesTest, NamesThatCannotBeOpenedGiveNoStream) {
    // Append mode creates a file but no folder, so a missing parent fails, as do an existing
    // folder and an empty name.
    for (const char* name : {"NODIR\\FREQ.DAT", "SUB", ""}) {
        EXPECT_EQ(pc::fopen(name, "at"), nullptr) << name;
    }
}

// What DOS refuses in a name (as the file-name dialog takes it: upper-cased, Esc, Tab and
// Ctrl-A kept as typed) is refused here too, and no file is made.
TEST_F(FilesTest, ANameDosCouldNotOpenGivesNoStreamAndMakesNoFile) {
    // A colon is taken only after a single leading drive letter: "AB:C.DAT", "C::FREQ", ":FREQ"
    // and "SUB\\C:X" are refused, while C:DRIVE.DAT opens in a later test.
    const std::array<std::string, 23> refused = {
        "ESC\x1b.DAT", "A\tB.DAT", "\x01.DAT", "FREQ.DAT\n", "DEL\x7f.DAT", "SUB\\\x1b",
        "\x1f.DAT",    "A\"B.DAT", "A*.DAT",   "A+B.DAT",    "A,B.DAT",     "AB:C.DAT",
        "A;B.DAT",     "A<B.DAT",  "A=B.DAT",  "A>B.DAT",    "A?.DAT",      "A[1].DAT",
        "A|B.DAT",     "SUB\\A?B", "C::FREQ",  ":FREQ",      "SUB\\C:X",
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(pc::dos_accepts(name)) << name;
        // Successful calls need not clear errno, so an EINVAL left by the previous name could pass
        // for this one's.
        errno = 0;
        EXPECT_EQ(pc::fopen(name.c_str(), "at"), nullptr) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(dir_->path())) made.push_back(entry);
    // Six files plus Sub, Sub/Inner and MiXeD make nine; the iterator does not list the root
    // itself.
    EXPECT_EQ(made.size(), 9u) << "the fixture's files and folders only";
}

// FILE ERROR's reason: the name as it was opened, after the mapping, and the system's error;
// kept for the exit by name until an open of that name works. A name DOS refuses is told
// without its control characters.
TEST_F(FilesTest, AFailureIsToldByTheNameAsOpenedUntilThatNameOpens) {
    // Reports outlive a single test, so any left by earlier ones are drained before the exact
    // comparison at the end.
    pc::take_exit_reports();
    // Without write permission the folder can still be listed and entered, so the mapping finds
    // MiXeD and only creating the file fails.
    fs::permissions("MiXeD", fs::perms::owner_read | fs::perms::owner_exec);
    const bool enforced = ::geteuid() != 0;  // root writes anyway
    struct Case {
        const char* typed;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"NODIR\\FREQ.DAT", "NODIR/FREQ.DAT: No such file or directory"},
        {"SUB", "Sub: Is a directory"},
        {"ESC\x1b.DAT",
         "ESC?.DAT: not a DOS file name (no control characters, nor \" * + , : ; "
         "< = > ? [ ] |)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::fopen(c.typed, "at"), nullptr) << c.typed;
        EXPECT_EQ(pc::last_file_failure(), c.told);
    }
    if (enforced) {
        EXPECT_EQ(pc::fopen("MIXED\\NEW.DAT", "at"), nullptr);
        EXPECT_EQ(pc::last_file_failure(), "MiXeD/NEW.DAT: Permission denied");
    }
    // Write permission is also needed to delete what is in the folder when the scratch directory
    // is removed.
    fs::permissions("MiXeD", fs::perms::owner_all);
    std::FILE* f = pc::fopen("MIXED\\NEW.DAT", "at");  // works now: its reason is withdrawn
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::last_file_failure(), "");
    pc::fclose(f);
    std::vector<std::string> kept;
    for (const Case& c : cases) kept.push_back(c.told);
    // The three names that never opened remain, in the order they failed. The MiXeD/NEW.DAT reason
    // is gone, so the list is the same for root, who never got it.
    EXPECT_EQ(pc::take_exit_reports(), kept);
}

TEST_F(FilesTest, EveryNameDosTakesStillOpens) {
    // The relative name below climbs out of the scratch directory and back in by its own name, so
    // UP.DAT must land at its top.
    const std::string absolute = (dir_->path() / "SUB\\INNER\\ABS.DAT").string();
    for (const std::string& name :
         {std::string("FREQ.DAT"), std::string("SUB\\INNER\\FREQ.DAT"),
          std::string("..\\") + dir_->path().filename().string() + "\\UP.DAT", absolute,
          std::string("MY-FILE_1.$$$"), std::string("~NOTE!#.%&("), std::string("\xe9T\xe9.DAT"),
          std::string("C:DRIVE.DAT"), std::string("A B.DAT")}) {
        EXPECT_TRUE(pc::dos_accepts(name)) << name;
        std::FILE* f = pc::fopen(name.c_str(), "at");
        EXPECT_NE(f, nullptr) << name;
        // EXPECT_NE does not stop the test, so a null stream can get this far and must not be
        // closed.
        if (f != nullptr) pc::fclose(f);
    }
    EXPECT_TRUE(fs::exists(dir_->path() / "Sub/Inner/ABS.DAT"));
    EXPECT_TRUE(fs::exists(dir_->path() / "UP.DAT"));
}

// The PC's letters beyond ASCII (code page 437) are named on disk as the screen showed them.
TEST_F(FilesTest, LettersBeyondAsciiAreNamedOnDiskAsTheScreenShowedThem) {
    write("caf\xC3\xA9.txt", "old\n");  // café.txt, named by another program
    // Byte 0x82 is é, C3 A9 in UTF-8, so the converted name finds the existing file once the ASCII
    // letters are matched without case.
    EXPECT_EQ(pc::map_dos_name("CAF\x82.TXT"), "caf\xC3\xA9.txt");
    EXPECT_EQ(pc::map_dos_name("\x90T\x82\\\x82.DAT"), "\xC3\x89T\xC3\xA9/\xC3\xA9.DAT");
    std::FILE* f = pc::fopen("\x82.DAT", "at");
    ASSERT_NE(f, nullptr);
    pc::fclose(f);
    EXPECT_TRUE(fs::exists("\xC3\xA9.DAT"));
    EXPECT_FALSE(fs::exists("\x82.DAT"));
}

TEST_F(FilesTest, TheOrderlyEndFlushesAndClosesOpenFiles) {
    std::FILE* f = pc::fopen("FREQ.DAT", "at");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\n", "\"0145.500000\",0001");
    std::fprintf(f, "%s\n", "\"0433.920000\",0002");
    // The stream is deliberately left open, as the shutdown has to write out both lines itself; f
    // must not be used afterwards.
    pc::run_shutdown();  // as on SIGTERM
    EXPECT_EQ(read("FREQ.DAT"), "\"0145.500000\",0001\n\"0433.920000\",0002\n");
}

}  // namespace

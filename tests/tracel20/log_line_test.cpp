// TRACEL20's log lines and their time stamps.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>

#include <stdlib.h>

#include "records/tracel20_log_line.hpp"
#include "tests/support/scratch_directory.hpp"
#include "tools/TRACEL20/log_line.hpp"

namespace {

using Bytes5 = std::array<std::uint8_t, 5>;

// std::tm counts years from 1900 and months from 0, so March 2002 is stored as 102 and 2. The
// weekday, 0 for Sunday, is not worked out from the date; the caller has to give the right one.
std::tm local_time(int year, int month, int day, int hour, int minute, int second, int weekday) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

// The line's last 24 characters.
std::string stamp(const std::tm& t) {
    // A zero frequency fills the first 20 characters: 11 for the number, 4 for " MHz" and 5
    // blanks. The stamp starts at index 20; substr would throw on a shorter line.
    tracel20::Text text{};
    tracel20::log_line(text, Bytes5{}, t);
    return std::string(text.data()).substr(20);
}

TEST(LogLine, FrequencyUnitAndTimeStamp) {
    tracel20::Text text{};
    // Two decimal digits to a byte, lowest pair first. Read from the end, 01 51 62 50 00 is
    // 0151625000 Hz, or 0151.625000 MHz.
    const Bytes5 frequency{0x00, 0x50, 0x62, 0x51, 0x01};
    tracel20::log_line(text, frequency, local_time(2002, 3, 2, 14, 5, 9, 6));
    EXPECT_STREQ(text.data(), "0151.625000 MHz     Sat Mar 02 14:05:09 2002");
    // Ties the text to the record layout's length: 20 characters before the stamp and 24 in it.
    EXPECT_EQ(std::string(text.data()).size(), records::tracel20_log_line_layout.length);
}

struct StampCase {
    std::tm time;
    const char* expected;
};

void PrintTo(const StampCase& c, std::ostream* out) {
    *out << c.expected;
}

class TimeStamp : public testing::TestWithParam<StampCase> {};

TEST_P(TimeStamp, EnglishNamesAndTwoDigitFields) {
    EXPECT_EQ(stamp(GetParam().time), GetParam().expected);
}

// The cases take in Sunday as weekday 0, December as month 11, a leap day and midnight. Days below
// ten need a leading zero, where asctime would put a blank.
INSTANTIATE_TEST_SUITE_P(
    Dates, TimeStamp,
    testing::Values(StampCase{local_time(2002, 3, 2, 14, 5, 9, 6), "Sat Mar 02 14:05:09 2002"},
                    StampCase{local_time(2024, 2, 29, 0, 0, 0, 4), "Thu Feb 29 00:00:00 2024"},
                    StampCase{local_time(1999, 12, 31, 23, 59, 59, 5), "Fri Dec 31 23:59:59 1999"},
                    StampCase{local_time(2030, 1, 6, 7, 8, 9, 0), "Sun Jan 06 07:08:09 2030"}));

// The calendar time through the C library's conversion, as logging takes it.
TEST(TimeStamp, FromCalendarTimeInTheLocalZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv points to. Later the pointer is
    // tested only for null.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const std::time_t lt = 1015077909;  // 2002-03-02 14:05:09 UTC
    std::tm local{};
    ::localtime_r(&lt, &local);
    // An EXPECT, so that a failure still reaches the restoring of TZ below.
    EXPECT_EQ(stamp(local), "Sat Mar 02 14:05:09 2002");
    // An unset TZ is removed again rather than set to an empty string, which is a different
    // setting.
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// A German locale in the environment changes the C library's names, not the log's.
TEST(TimeStamp, StaysEnglishUnderAnotherLocale) {
    const test_support::ScratchDirectory scratch("tracel20-locale");
    const std::filesystem::path& dir = scratch.path();
    // The locale is built in the scratch directory, so the test does not depend on the locales
    // installed on the machine.
    const std::string build =
        "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // Skips before the environment has been touched, so there is nothing to restore.
    if (std::system(build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE here";
    ::setenv("LOCPATH", dir.c_str(), 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // An empty name selects the locale from the environment just set; null means it could not be
    // selected and the old one stays.
    const bool german = std::setlocale(LC_ALL, "") != nullptr;

    const std::tm t = local_time(2002, 3, 2, 14, 5, 9, 6);
    std::array<char, 64> library{};
    // The control sample: the C library's own names under the locale in force.
    std::strftime(library.data(), library.size(), "%a %b", &t);
    const std::string ours = stamp(t);

    // Both results are stored by now. The locale and environment are put back before the skip and
    // the assertion, since either can leave the test early.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LC_ALL");
    ::unsetenv("LOCPATH");
    if (!german) GTEST_SKIP() << "the de_DE locale could not be selected";

    ASSERT_STRNE(library.data(), "Sat Mar");  // the locale really is in force
    EXPECT_EQ(ours, "Sat Mar 02 14:05:09 2002");
}

}  // namespace

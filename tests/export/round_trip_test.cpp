// halvern-export's parsers against the tools' own writers: a line a tool writes is read back
// into the values it was written from, and those values written again give the same line.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "export/calendar.hpp"
#include "export/parse_record.hpp"
#include "instruments/rivelon.hpp"
#include "tests/support/record_writers.hpp"

namespace {

using exporter::Kind;
using exporter::Record;

Record parsed(const std::string& line) {
    Record r;
    const std::string wrong = exporter::parse_record(line, r);
    EXPECT_EQ(wrong, "") << line;
    EXPECT_EQ(support::written_again(r), line);
    return r;
}

TEST(RoundTrip, MemoryRecordsOfEveryDigit) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t hz = random() % 10'000'000'000ull;
        const auto count = static_cast<std::uint32_t>(random() % 100'000);
        std::array<char, 81> text{};
        const auto bytes = support::frequency_bytes(hz);
        halvern::start_memory_record(text, bytes);
        const std::array<std::uint8_t, 3> count_bytes{
            support::packed(count / 10'000), support::packed(count / 100), support::packed(count)};
        halvern::finish_memory_record(text, count_bytes);
        const Record r = parsed(text.data());
        EXPECT_EQ(r.kind, Kind::memory);
        EXPECT_EQ(r.frequency_hz, hz);
        EXPECT_EQ(r.count, count);
    }
}

TEST(RoundTrip, TracelLogLinesOverFourHundredYears) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i) {
        const std::int64_t seconds = exporter::seconds_of({1800, 1, 1}) +
                                     static_cast<std::int64_t>(random() % (400ull * 366 * 86400));
        const exporter::Stamp s = exporter::stamp_of(seconds);
        std::tm local{};
        local.tm_year = s.year - 1900;
        local.tm_mon = s.month - 1;
        local.tm_mday = s.day;
        local.tm_hour = s.hour;
        local.tm_min = s.minute;
        local.tm_sec = s.second;
        local.tm_wday = s.weekday;
        const std::uint64_t hz = random() % 10'000'000'000ull;
        tracel20::Text text{};
        tracel20::log_line(text, support::frequency_bytes(hz), local);
        const Record r = parsed(text.data());
        EXPECT_EQ(r.kind, Kind::tracel20_log);
        EXPECT_EQ(r.frequency_hz, hz);
        EXPECT_EQ(exporter::seconds_of(r.time), seconds);
        EXPECT_FALSE(exporter::weekday_disagrees(r)) << text.data();
    }
}

TEST(RoundTrip, TheExampleLogLine) {
    const Record r = parsed("0151.625000 MHz     Sat Mar 02 14:05:09 2002");
    EXPECT_EQ(r.frequency_hz, 151'625'000u);
    EXPECT_EQ(r.time.year, 2002);
    EXPECT_EQ(r.time.month, 3);
    EXPECT_EQ(r.time.day, 2);
    EXPECT_EQ(r.time.hour, 14);
    EXPECT_EQ(r.time.second, 9);
    EXPECT_EQ(r.time.weekday, 6);
}

// RIVDL_20's lines as the tool builds them from the Rivelon model's replies.
std::string rivdl_20_line(const instruments::RivelonContent& content, bool memory, int number) {
    rivdl_20::RecordLine line;
    line.start();
    const std::string digits = support::digits(number, 5);
    if (memory) {
        line.add_number(digits.substr(0, 2));
        line.add_number("0" + digits.substr(3));
    } else {
        line.add_number(digits);
    }
    const auto& queries = memory ? std::span<const rivdl_20::Query>(rivdl_20::memory_queries)
                                 : std::span<const rivdl_20::Query>(rivdl_20::log_queries);
    for (const rivdl_20::Query& q : queries) {
        const std::string reply =
            instruments::rivelon_reply(content, std::string(q.code) + digits + "?");
        halvern::response.fill(0);
        std::memcpy(halvern::response.data(), reply.data(), reply.size());
        line.add(q);
    }
    return std::string(line.view());
}

TEST(RoundTrip, RivelonMemoriesAndLogEntriesFromTheModel) {
    const auto content =
        instruments::RivelonContent::generated({5, 0, 3, 0, 0, 0, 0, 0, 0, 100}, 300, 5);
    int lines = 0;
    for (int bank = 0; bank < 10; ++bank) {
        const auto& memories = content.banks[static_cast<std::size_t>(bank)];
        for (std::size_t m = 0; m < memories.size(); ++m) {
            const std::string line =
                rivdl_20_line(content, true, bank * 1000 + static_cast<int>(m));
            const Record r = parsed(line);
            ASSERT_EQ(r.kind, Kind::rivdl_20_memory) << line;
            EXPECT_EQ(r.bank, bank);
            EXPECT_EQ(r.number, static_cast<int>(m));
            const auto& expected = memories[m];
            EXPECT_EQ(r.frequency_hz, expected.frequency_hz);
            EXPECT_EQ(r.mh, support::digits(static_cast<int>(expected.hits), 5));
            EXPECT_EQ(r.time.day, expected.found.day) << line;  // month-day-year
            EXPECT_EQ(r.time.month, expected.found.month) << line;
            EXPECT_EQ(r.time.year, expected.found.year);
            EXPECT_FALSE(exporter::weekday_disagrees(r)) << line;
            const auto& w = expected.where;
            const double latitude =
                (w.latitude + (w.latitude_minutes + w.latitude_hundredths / 100.0) / 60) *
                (w.north_south == 'S' ? -1 : 1);
            EXPECT_NEAR(r.fix.latitude.decimal_degrees(), latitude, 1e-9) << line;
            ++lines;
        }
    }
    for (std::size_t e = 0; e < content.log.size(); ++e) {
        const std::string line = rivdl_20_line(content, false, static_cast<int>(e));
        const Record r = parsed(line);
        ASSERT_EQ(r.kind, Kind::rivdl_20_log) << line;
        EXPECT_EQ(r.number, static_cast<int>(e));
        EXPECT_EQ(r.frequency_hz, content.log[e].frequency_hz);
        const auto& w = content.log[e].where;
        const double longitude =
            (w.longitude + (w.longitude_minutes + w.longitude_hundredths / 100.0) / 60) *
            (w.east_west == 'W' ? -1 : 1);
        EXPECT_NEAR(r.fix.longitude.decimal_degrees(), longitude, 1e-9) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 408);
}

// Every weekday digit the instrument may send: 0, 7, 8 and 9 are all written SUN, and SUN is
// read back as one of them.
TEST(RoundTrip, DayNamesOfEveryWeekdayDigit) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string reply = std::string("LT10:20:30,") + digit + ",01-02-2003\r";
        rivdl_20::RecordLine line;
        line.start();
        line.add_number("00000");
        for (const rivdl_20::Query& q : rivdl_20::log_queries) {
            std::string r = q.code == "LF"   ? "LF0146.520000\r"
                            : q.code == "LS" ? "LS07\r"
                            : q.code == "LT" ? reply
                                             : "LC51:30.26N,000:07.39W\r";
            halvern::response.fill(0);
            std::memcpy(halvern::response.data(), r.data(), r.size());
            line.add(q);
        }
        parsed(std::string(line.view()));
    }
}

struct BadLine {
    const char* name;
    std::string line;
    const char* reason;
};

void PrintTo(const BadLine& c, std::ostream* out) {
    *out << c.name;
}

class Refused : public testing::TestWithParam<BadLine> {};

TEST_P(Refused, WithTheReason) {
    Record r;
    EXPECT_EQ(exporter::parse_record(GetParam().line, r), GetParam().reason);
}

const std::string memory_line =
    "00,000,0146.520000,00012,07,1,14:05:09,SUN,02-03-2002,51:30.26N,000:07.39W";

std::string with(std::string line, std::size_t at, std::string_view text) {
    return line.replace(at, text.size(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    testing::Values(
        BadLine{"empty", "", "an empty line, not a record"},
        BadLine{"other_length", "0146.520000",
                "not a record of the tools (11 characters; a memory record has 19, a TRACEL20 "
                "log line 44, a RIVDL_20 memory line 74 and its log line 65)"},
        BadLine{"letter_in_count", "\"0146.520000\",0012x",
                "column 19: a digit expected in a memory record"},
        BadLine{"no_quote", "0146.520000\",00127 ", "column 1: '\"' expected in a memory record"},
        BadLine{"month_name", "0151.625000 MHz     Sat Mrz 02 14:05:09 2002",
                "column 25: a month (Jan to Dec) expected in a TRACEL20 log line"},
        BadLine{"weekday_name", "0151.625000 MHz     Sam Mar 02 14:05:09 2002",
                "column 21: a weekday (Sun to Sat) expected in a TRACEL20 log line"},
        BadLine{"day_31_of_april", "0151.625000 MHz     Sat Apr 31 14:05:09 2002",
                "day 31 is not in month 04 of 2002"},
        BadLine{"february_29_of_1900", "0151.625000 MHz     Thu Feb 29 14:05:09 1900",
                "day 29 is not in month 02 of 1900"},
        BadLine{"hour_24", "0151.625000 MHz     Sat Mar 02 24:05:09 2002",
                "24:05:09 is not a time of day"},
        BadLine{"month_13", with(memory_line, 43, "13"), "month 13 is not 01 to 12"},
        BadLine{"day_name", with(memory_line, 39, "Sun"),
                "column 40: a day name (SUN to SAT) expected in a RIVDL_20 memory line"},
        BadLine{"hemisphere", with(memory_line, 62, "n"),
                "column 63: N or S expected in a RIVDL_20 memory line"},
        BadLine{"latitude_past_90", with(memory_line, 54, "91"), "latitude 91 degrees is past 90"},
        BadLine{"longitude_past_180", with(memory_line, 64, "180:00.01"),
                "longitude 180 degrees is past 180"},
        BadLine{"minutes_past_59", with(memory_line, 57, "60"), "latitude minutes 60 are past 59"},
        BadLine{"log_line_comma",
                "00000,0146.520000,07;14:05:09,SAT,02-03-2002,51:30.26N,000:07.39W",
                "column 21: ',' expected in a RIVDL_20 log line"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(Weekday, AgreesOrNot) {
    Record r;
    ASSERT_EQ(exporter::parse_record(memory_line, r), "");  // 3 February 2002, a Sunday
    EXPECT_FALSE(exporter::weekday_disagrees(r));
    ASSERT_EQ(exporter::parse_record(with(memory_line, 39, "SAT"), r), "");
    EXPECT_TRUE(exporter::weekday_disagrees(r));
}

TEST(Calendar, DaysAndWeekdays) {
    EXPECT_EQ(exporter::days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(exporter::weekday_of(2002, 3, 2), 6);    // a Saturday
    EXPECT_EQ(exporter::weekday_of(1969, 12, 31), 3);  // a Wednesday
    EXPECT_EQ(exporter::weekday_of(2000, 2, 29), 2);
    char text[24];
    *exporter::put_iso(text, exporter::stamp_of(-1)) = '\0';
    EXPECT_STREQ(text, "1969-12-31T23:59:59");
}

}  // namespace

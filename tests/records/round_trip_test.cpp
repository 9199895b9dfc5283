// The record lines both ways: a record written by the tools' writers gives exactly the line
// of its kind, and that line read back gives the record again; a line of no record's form is
// refused with where it goes wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "records/read_record.hpp"
#include "records/record.hpp"
#include "records/rivdl_20_lines.hpp"
#include "tests/support/bad_lines.hpp"
#include "tests/support/record_writers.hpp"

namespace records {

// A record shows as the line it is written as.
void PrintTo(const Record& r, std::ostream* out) {
    *out << support::written_again(r);
}

}  // namespace records

namespace {

using records::Angle;
using records::Kind;
using records::Record;
using records::Stamp;

// An empty string from read_record means success. The checks are EXPECT because ASSERT needs a
// function that returns void; after a failed read the caller still gets a record, and its own
// checks then run on that.
Record read_back(const std::string& line) {
    Record r;
    EXPECT_EQ(records::read_record(line, r), "") << line;
    EXPECT_EQ(support::written_again(r), line);
    return r;
}

// One case for both directions. The text is a view, so it must point at something that outlives
// the suite, as the string literals below do.
struct Line {
    const char* name;
    Record record;
    std::string_view text;
};

void PrintTo(const Line& c, std::ostream* out) {
    *out << c.name;
}

class EachLineKind : public testing::TestWithParam<Line> {};

// Each direction is held against the literal text or record, not against the other, so a mistake
// shared by writer and reader cannot cancel itself out.
TEST_P(EachLineKind, WritesItsExactLineAndReadsItBack) {
    const Line& c = GetParam();
    EXPECT_EQ(support::written_again(c.record), c.text);
    Record r;
    ASSERT_EQ(records::read_record(c.text, r), "");
    EXPECT_EQ(r, c.record);
}

// The kind is left at its default, which the round trip below expects to be Kind::memory.
Record memory(std::uint64_t hz, std::uint32_t count) {
    Record r;
    r.frequency_hz = hz;
    r.count = count;
    return r;
}

// The stamp runs year, month, day, hour, minute, second, weekday, with 0 for Sunday: {2002, 3, 2,
// 14, 5, 9, 6} is written as Sat Mar 02 14:05:09 2002.
Record logged(std::uint64_t hz, Stamp time) {
    Record r;
    r.kind = Kind::tracel20_log;
    r.frequency_hz = hz;
    r.has_time = true;
    r.time = time;
    return r;
}

// The number is the memory's place within its bank or the log's entry number, depending on the
// kind. The fields that only one of the two kinds has are filled in by the callers.
Record swept(Kind kind, int number, std::uint64_t hz, Stamp time, records::Fix fix) {
    Record r;
    r.kind = kind;
    r.number = number;
    r.frequency_hz = hz;
    r.has_time = true;
    r.time = time;
    r.has_fix = true;
    r.fix = fix;
    return r;
}

// Bank 03, memory 012, MH 00251, MS 07, ML 3.
Record rivdl_20_memory() {
    // The frequency is in whole hertz and the line shows megahertz with six decimals, so
    // 145'500'000 becomes 0145.500000. An angle of 51, 28, 38, 'N' becomes 51:28.38N.
    Record r = swept(Kind::rivdl_20_memory, 12, 145'500'000, {2020, 10, 17, 14, 5, 9, 6},
                     {Angle{51, 28, 38, 'N'}, Angle{0, 0, 45, 'W'}});
    r.bank = 3;
    // These fields are text, so their leading zeros belong to the value and must be given in full.
    r.mh = "00251";
    r.ms = "07";
    r.ml = "3";
    return r;
}

// Log entry 00417, LS 12.
Record rivdl_20_log() {
    Record r = swept(Kind::rivdl_20_log, 417, 433'920'000, {2020, 10, 19, 8, 24, 32, 1},
                     {Angle{33, 51, 35, 'S'}, Angle{151, 12, 56, 'E'}});
    r.ls = "12";
    return r;
}

// The lambda turns each case's name into part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, EachLineKind,
    testing::Values(
        Line{"tracel20_memory", memory(146'520'000, 127), "\"0146.520000\",00127"},
        Line{"mardock_memory_of_every_nine", memory(9'999'999'999, 99'999),
             "\"9999.999999\",99999"},
        Line{"memory_of_zeros", memory(0, 0), "\"0000.000000\",00000"},
        Line{"tracel20_log", logged(151'625'000, {2002, 3, 2, 14, 5, 9, 6}),
             "0151.625000 MHz     Sat Mar 02 14:05:09 2002"},
        Line{"tracel20_log_of_the_first_names", logged(1'000, {2030, 1, 6, 7, 8, 9, 0}),
             "0000.001000 MHz     Sun Jan 06 07:08:09 2030"},
        Line{"tracel20_log_of_the_last_names", logged(9'999'999'999, {1999, 12, 31, 23, 59, 59, 5}),
             "9999.999999 MHz     Fri Dec 31 23:59:59 1999"},
        Line{"rivdl_20_memory", rivdl_20_memory(),
             "03,012,0145.500000,00251,07,3,14:05:09,SAT,10-17-2020,51:28.38N,000:00.45W"},
        Line{"rivdl_20_log", rivdl_20_log(),
             "00417,0433.920000,12,08:24:32,MON,10-19-2020,33:51.35S,151:12.56E"}),
    [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

TEST(RoundTrip, MemoryRecordsOfEveryDigit) {
    // The fixed seed gives the same 2000 records on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // The remainders keep to what the line can hold: ten digits of hertz, up to 9999.999999
        // MHz, and a five-digit count up to 99999.
        const std::uint64_t hz = random() % 10'000'000'000ull;
        const auto count = static_cast<std::uint32_t>(random() % 100'000);
        const Record r = read_back(support::written_again(memory(hz, count)));
        EXPECT_EQ(r.kind, Kind::memory);
        EXPECT_EQ(r.frequency_hz, hz);
        EXPECT_EQ(r.count, count);
    }
}

// Every weekday digit the instrument may send: 0, 7, 8 and 9 are all written SUN, and SUN is
// read back as one of them.
TEST(RoundTrip, DayNamesOfEveryWeekdayDigit) {
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string reply = std::string("LT10:20:30,") + digit + ",01-02-2003\r";
        records::Rivdl20Line line;
        line.start();
        // The entry number goes in before any reply because it is the first field of the log line.
        // The replies then follow in the order of rivelon_log_replies.
        line.add_number("00000");
        for (const records::RivelonReply& q : records::rivelon_log_replies) {
            // Each query gets a canned reply that ends in a carriage return, and only the LT reply
            // changes with the digit. A code not named here gets the position reply, so a query
            // added to the table needs a branch of its own.
            std::string r = q.code == "LF"   ? "LF0146.520000\r"
                            : q.code == "LS" ? "LS07\r"
                            : q.code == "LT" ? reply
                                             : "LC51:30.26N,000:07.39W\r";
            line.add_reply(r, q.weekday);
        }
        // Only the text is compared, inside read_back. The digit itself cannot be checked, since a
        // line with SUN no longer tells whether 0, 7, 8 or 9 was sent.
        read_back(std::string(line.view()));
    }
}

using support::BadLine;
using support::with;

class Refused : public testing::TestWithParam<BadLine> {};

// The whole reason is compared, so a change to its wording or to the column it names fails here.
TEST_P(Refused, WithTheReason) {
    Record r;
    EXPECT_EQ(records::read_record(GetParam().line, r), GetParam().reason);
}

const std::string& memory_line = support::sweeper_memory_line;

// The line's length picks the layout it is checked against, so each case that expects a column
// keeps a valid length: "no_quote" ends in a space to stay at 19 characters. Columns count from 1
// while the offsets given to with() count from 0, so a change at offset 39 is reported as column
// 40.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    testing::Values(
        BadLine{"empty", "", "an empty line, not a record"},
        BadLine{"other_length", "0146.520000",
                "not a record of the tools (11 characters; a memory record has 19, a TRACEL20 "
                "log line 44, a RIVDL_20 memory line 74 and its log line 65)"},
        BadLine{"letter_in_count", "\"0146.520000\",0012x",
                "column 19: a digit expected in a memory record"},
        BadLine{"comma_for_point", "\"0146,520000\",00127",
                "column 6: '.' expected in a memory record"},
        BadLine{"no_quote", "0146.520000\",00127 ", "column 1: '\"' expected in a memory record"},
        BadLine{"month_name", "0151.625000 MHz     Sat Mrz 02 14:05:09 2002",
                "column 25: a month (Jan to Dec) expected in a TRACEL20 log line"},
        BadLine{"weekday_name", "0151.625000 MHz     Sam Mar 02 14:05:09 2002",
                "column 21: a weekday (Sun to Sat) expected in a TRACEL20 log line"},
        BadLine{"day_name", with(memory_line, 39, "Sun"),
                "column 40: a day name (SUN to SAT) expected in a RIVDL_20 memory line"},
        BadLine{"hemisphere", with(memory_line, 62, "n"),
                "column 63: N or S expected in a RIVDL_20 memory line"},
        BadLine{"log_line_comma",
                "00000,0146.520000,07;14:05:09,SAT,02-03-2002,51:30.26N,000:07.39W",
                "column 21: ',' expected in a RIVDL_20 log line"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace

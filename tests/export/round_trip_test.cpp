// halvern-export's reading against the tools' own writers: a line a tool writes is read back
// into the values it was written from, those values written again give the same line, and
// only dates, times and positions that can be get through.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "export/calendar.hpp"
#include "export/parse_record.hpp"
#include "instruments/rivelon.hpp"
#include "records/rivdl_20_lines.hpp"
#include "records/tracel20_log_line.hpp"
#include "tests/support/bad_lines.hpp"
#include "tests/support/record_writers.hpp"

namespace {

using exporter::Kind;
using exporter::Record;

// Reads a line that must be accepted and checks that writing the record again gives the same
// characters. The checks are EXPECT because an ASSERT cannot be used in a function that returns a
// value; after a failure the caller still gets whatever the record holds.
Record parsed(const std::string& line) {
    Record r;
    const std::string wrong = exporter::parse_record(line, r);
    EXPECT_EQ(wrong, "") << line;
    EXPECT_EQ(support::written_again(r), line);
    return r;
}

TEST(RoundTrip, TracelLogLinesOverFourHundredYears) {
    // The fixed seed gives the same 2000 lines on every run, so a failure can be repeated.
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i) {
        // The span is 146400 days, 303 more than 400 Gregorian years, so the times reach into 2200
        // and cross 1900 and 2100, which have no leap day, and 2000, which has one. The random
        // part is cast to signed before the sum because 1800 lies before 1970 and its seconds are
        // negative.
        const std::int64_t seconds = exporter::seconds_of({1800, 1, 1}) +
                                     static_cast<std::int64_t>(random() % (400ull * 366 * 86400));
        const exporter::Stamp s = exporter::stamp_of(seconds);
        // Below 10 GHz, so that the megahertz fit the line's four digits before the point and six
        // after it.
        const std::uint64_t hz = random() % 10'000'000'000ull;
        records::Text text{};
        records::put_tracel20_log_line(text, hz, s);
        const Record r = parsed(text.data());
        EXPECT_EQ(r.kind, Kind::tracel20_log);
        EXPECT_EQ(r.frequency_hz, hz);
        EXPECT_EQ(exporter::seconds_of(r.time), seconds);
        EXPECT_FALSE(exporter::weekday_disagrees(r)) << text.data();
    }
}

// RIVDL_20's lines as the tool builds them from the Rivelon model's replies.
std::string rivdl_20_line(const instruments::RivelonContent& content, bool memory, int number) {
    records::Rivdl20Line line;
    line.start();
    const std::string digits = support::digits(number, 5);
    if (memory) {
        // A memory's number is bank times 1000 plus its place in the bank. Bank 2, memory 17 is
        // "02017", which gives the fields "02" and "017". The middle digit is replaced by a fixed
        // 0, which loses nothing as long as a bank holds at most 100 memories.
        line.add_number(digits.substr(0, 2));
        line.add_number("0" + digits.substr(3));
    } else {
        line.add_number(digits);
    }
    // Both arms are made spans of the same type because the two tables are different arrays, which
    // the conditional could not otherwise join.
    const auto& replies =
        memory ? std::span<const records::RivelonReply>(records::rivelon_memory_replies)
               : std::span<const records::RivelonReply>(records::rivelon_log_replies);
    for (const records::RivelonReply& q : replies) {
        line.add_reply(instruments::rivelon_reply(content, std::string(q.code) + digits + "?"),
                       q.weekday);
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
            // ASSERT, because the comparisons below mean nothing for a record of another kind.
            ASSERT_EQ(r.kind, Kind::rivdl_20_memory) << line;
            EXPECT_EQ(r.bank, bank);
            EXPECT_EQ(r.number, static_cast<int>(m));
            const auto& expected = memories[m];
            EXPECT_EQ(r.frequency_hz, expected.frequency_hz);
            // The hits are kept as text with their leading zeros, so 42 hits must read "00042".
            EXPECT_EQ(r.mh, support::digits(static_cast<int>(expected.hits), 5));
            EXPECT_EQ(r.time.day, expected.found.day) << line;  // month-day-year
            EXPECT_EQ(r.time.month, expected.found.month) << line;
            EXPECT_EQ(r.time.year, expected.found.year);
            EXPECT_FALSE(exporter::weekday_disagrees(r)) << line;
            const auto& w = expected.where;
            // Degrees plus minutes and hundredths of a minute over 60, negative in the south: 12
            // degrees 30.50 minutes south is -12.508333. Memories check the latitude, log entries
            // further down the longitude, where west is negative.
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
    // Guards against loops that ran over nothing: 5 + 3 + 100 memories and 300 log entries.
    EXPECT_EQ(lines, 408);
}

using support::BadLine;
using support::with;

class Refused : public testing::TestWithParam<BadLine> {};

// The whole reason is compared, not just that there is one; an empty string would mean the line
// was accepted.
TEST_P(Refused, WithTheReason) {
    Record r;
    EXPECT_EQ(exporter::parse_record(GetParam().line, r), GetParam().reason);
}

const std::string& memory_line = support::sweeper_memory_line;

// The memory cases change one field of a line that is accepted as it stands, so the reason can
// only come from that field. 1900 is no leap year, being divisible by 100 but not by 400, and a
// hundredth of a minute beyond 180 degrees is already too far. The names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, Refused,
    testing::Values(
        BadLine{"day_31_of_april", "0151.625000 MHz     Sat Apr 31 14:05:09 2002",
                "day 31 is not in month 04 of 2002"},
        BadLine{"february_29_of_1900", "0151.625000 MHz     Thu Feb 29 14:05:09 1900",
                "day 29 is not in month 02 of 1900"},
        BadLine{"hour_24", "0151.625000 MHz     Sat Mar 02 24:05:09 2002",
                "24:05:09 is not a time of day"},
        BadLine{"month_13", with(memory_line, 43, "13"), "month 13 is not 01 to 12"},
        BadLine{"latitude_past_90", with(memory_line, 54, "91"), "latitude 91 degrees is past 90"},
        BadLine{"longitude_past_180", with(memory_line, 64, "180:00.01"),
                "longitude 180 degrees is past 180"},
        BadLine{"minutes_past_59", with(memory_line, 57, "60"), "latitude minutes 60 are past 59"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST(Weekday, AgreesOrNot) {
    Record r;
    ASSERT_EQ(exporter::parse_record(memory_line, r), "");  // 3 February 2002, a Sunday
    EXPECT_FALSE(exporter::weekday_disagrees(r));
    // A weekday that does not fit the date is no reason to refuse a line: it still parses, and the
    // disagreement is asked for separately.
    ASSERT_EQ(exporter::parse_record(with(memory_line, 39, "SAT"), r), "");
    EXPECT_TRUE(exporter::weekday_disagrees(r));
}

TEST(Calendar, DaysAndWeekdays) {
    EXPECT_EQ(exporter::days_from_civil(1970, 1, 1), 0);
    // Weekdays count from Sunday as 0, so Saturday is 6 and the leap day of 2000, a Tuesday, is 2.
    EXPECT_EQ(exporter::weekday_of(2002, 3, 2), 6);    // a Saturday
    EXPECT_EQ(exporter::weekday_of(1969, 12, 31), 3);  // a Wednesday
    EXPECT_EQ(exporter::weekday_of(2000, 2, 29), 2);
    char text[24];
    *exporter::put_iso(text, exporter::stamp_of(-1)) = '\0';
    // One second before 1970 must fall in the day before. Dividing with rounding toward zero would
    // put it in 1 January instead.
    EXPECT_STREQ(text, "1969-12-31T23:59:59");
}

}  // namespace

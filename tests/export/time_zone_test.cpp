// The UTC offset each record's time is written with: the zone's own for that date (summer time
// by the zone's rules of that year), a fixed offset, the computer's zone from TZ, and the one
// rule for the hour the clocks skip or show twice. Zones that do not exist are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "export/calendar.hpp"
#include "export/time_zone.hpp"

namespace {

exporter::Stamp stamp(int year, int month, int day, int hour, int minute) {
    exporter::Stamp s;
    s.year = year;
    s.month = month;
    s.day = day;
    s.hour = hour;
    s.minute = minute;
    return s;
}

std::string written(const exporter::TimeZone& zone, const exporter::Stamp& s) {
    char text[32];
    *exporter::put_iso_zoned(text, s, zone) = '\0';
    return text;
}

struct Zoned {
    const char* zone;
    exporter::Stamp local;
    const char* text;
};

TEST(TimeZone, TheOffsetOfEachRecordsDate) {
    const std::vector<Zoned> cases = {
        {"Europe/Berlin", stamp(2020, 10, 17, 8, 24), "2020-10-17T08:24:00+02:00"},
        {"Europe/Berlin", stamp(2020, 11, 4, 13, 20), "2020-11-04T13:20:00+01:00"},
        {"Europe/Berlin", stamp(1980, 7, 1, 12, 0), "1980-07-01T12:00:00+02:00"},
        {"Europe/Berlin", stamp(1979, 7, 1, 12, 0), "1979-07-01T12:00:00+01:00"},  // none yet
        // The hour skipped in spring and the hour shown twice in autumn: the offset in force
        // before the change.
        {"Europe/Berlin", stamp(2021, 3, 28, 2, 30), "2021-03-28T02:30:00+01:00"},
        {"Europe/Berlin", stamp(2021, 3, 28, 3, 0), "2021-03-28T03:00:00+02:00"},
        {"Europe/Berlin", stamp(2021, 3, 28, 1, 59), "2021-03-28T01:59:00+01:00"},
        {"Europe/Berlin", stamp(2021, 10, 31, 2, 30), "2021-10-31T02:30:00+02:00"},
        {"Europe/Berlin", stamp(2021, 10, 31, 3, 0), "2021-10-31T03:00:00+01:00"},
        {"Europe/Berlin", stamp(1850, 1, 1, 12, 0), "1850-01-01T12:00:00+00:53"},  // 0:53:28
        // Past January 2038: summer time still, where a 32-bit time_t has no such date.
        {"Europe/Berlin", stamp(2040, 7, 1, 14, 5), "2040-07-01T14:05:00+02:00"},
        {"America/Argentina/Buenos_Aires", stamp(2020, 11, 4, 13, 20), "2020-11-04T13:20:00-03:00"},
        {"America/Argentina/Buenos_Aires", stamp(2008, 1, 15, 12, 0), "2008-01-15T12:00:00-02:00"},
        {"Australia/Sydney", stamp(2001, 12, 31, 23, 59), "2001-12-31T23:59:00+11:00"},
        {"Australia/Lord_Howe", stamp(2020, 1, 1, 0, 0), "2020-01-01T00:00:00+11:00"},
        {"Australia/Lord_Howe", stamp(2020, 7, 1, 0, 0), "2020-07-01T00:00:00+10:30"},
        {"Asia/Kolkata", stamp(2026, 12, 21, 15, 19), "2026-12-21T15:19:00+05:30"},
        {"UTC", stamp(2026, 12, 21, 15, 19), "2026-12-21T15:19:00+00:00"},
        {"+05:30", stamp(2026, 12, 21, 15, 19), "2026-12-21T15:19:00+05:30"},
        {"-03:00", stamp(2020, 7, 1, 0, 0), "2020-07-01T00:00:00-03:00"},
        {"-00:30", stamp(2020, 7, 1, 0, 0), "2020-07-01T00:00:00-00:30"},
    };
    for (const Zoned& c : cases) {
        exporter::TimeZone zone;
        std::string error;
        ASSERT_TRUE(zone.choose(c.zone, error)) << c.zone << ": " << error;
        EXPECT_EQ(written(zone, c.local), c.text) << c.zone;
    }
}

// A day with a change and the days around it, record by record as a file has them: the
// offset of one day is not carried into the next.
TEST(TimeZone, RecordsAcrossAChangeOneAfterAnother) {
    exporter::TimeZone zone;
    std::string error;
    ASSERT_TRUE(zone.choose("Europe/Berlin", error)) << error;
    const std::vector<std::pair<exporter::Stamp, const char*>> records = {
        {stamp(2021, 10, 30, 23, 0), "+02:00"}, {stamp(2021, 10, 31, 1, 0), "+02:00"},
        {stamp(2021, 10, 31, 4, 0), "+01:00"},  {stamp(2021, 10, 30, 12, 0), "+02:00"},
        {stamp(2021, 11, 1, 0, 0), "+01:00"},   {stamp(2021, 10, 31, 2, 59), "+02:00"},
    };
    for (const auto& [local, offset] : records) {
        EXPECT_EQ(written(zone, local).substr(19), offset) << written(zone, local);
    }
}

// Without --tz: the zone TZ names, as the C library reads it (a name or a POSIX rule).
TEST(TimeZone, TheComputersZoneFromTz) {
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Europe/Berlin", "2020-07-01T12:00:00+02:00"},
        {":Europe/Berlin", "2020-07-01T12:00:00+02:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "2020-07-01T12:00:00-04:00"},
        {"", "2020-07-01T12:00:00+00:00"},
    };
    for (const auto& [tz, text] : cases) {
        setenv("TZ", tz, 1);
        exporter::TimeZone zone;
        std::string error;
        ASSERT_TRUE(zone.choose("", error)) << tz << ": " << error;
        EXPECT_EQ(written(zone, stamp(2020, 7, 1, 12, 0)), text) << tz;
    }
    setenv("TZ", "Mars/Olympus_Mons", 1);
    exporter::TimeZone zone;
    std::string error;
    EXPECT_FALSE(zone.choose("", error));
    EXPECT_EQ(error,
              "TZ=Mars/Olympus_Mons is no time zone (an IANA name such as Europe/Berlin, or a "
              "POSIX rule)");
    if (saved) {
        setenv("TZ", before.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(TimeZone, UnknownZonesRefused) {
    for (const char* name :
         {"Mars/Olympus_Mons", "Europe", "Europe/", "../../etc/passwd", "/etc/localtime",
          "Europe//Berlin", "europe/berlin x", "+5:30", "+05:60", "+24:00", "05:30", "+0530"}) {
        exporter::TimeZone zone;
        std::string error;
        EXPECT_FALSE(zone.choose(name, error)) << name;
        EXPECT_EQ(error.rfind(std::string("--tz ") + name + ": ", 0), 0u) << error;
    }
}

}  // namespace

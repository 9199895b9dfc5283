// One record line of the tools' output files as values: what a writer takes and a reader gives
// back.
//
// Interface summary:
//   Kind          memory (TRACEL20's and MARDOCK's), tracel20_log (a logged frequency with the
//                 PC's time stamp), rivdl_20_memory, rivdl_20_log
//   Stamp         a date and time as written, and the weekday the line names (0 Sunday)
//   Angle         a position's coordinate as written: degrees, minutes, hundredths of a
//                 minute, hemisphere
//   Fix           latitude and longitude
//   Record        the fields of one line; texts point into the line that was read
#pragma once

#include <cstdint>
#include <string_view>

namespace records {

enum class Kind : std::uint8_t { memory, tracel20_log, rivdl_20_memory, rivdl_20_log };

struct Stamp {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // the day the line names, 0 Sunday .. 6 Saturday

    bool operator==(const Stamp&) const = default;
};

struct Angle {
    int degrees = 0;
    int minutes = 0;
    int hundredths = 0;
    char hemisphere = 'N';  // N or S for a latitude, E or W for a longitude

    // Hundredths of a minute, negative south and west.
    constexpr std::int64_t units() const {
        const std::int64_t u = (degrees * 60 + minutes) * 100 + hundredths;
        return hemisphere == 'S' || hemisphere == 'W' ? -u : u;
    }
    constexpr double decimal_degrees() const { return static_cast<double>(units()) / 6000.0; }

    bool operator==(const Angle&) const = default;
};

struct Fix {
    Angle latitude;
    Angle longitude;

    bool operator==(const Fix&) const = default;
};

struct Record {
    Kind kind = Kind::memory;
    std::uint64_t frequency_hz = 0;
    std::uint32_t count = 0;          // memory records
    int bank = -1;                    // RIVDL_20 memories
    int number = -1;                  // RIVDL_20: the memory within its bank, or the log entry
    std::string_view mh, ms, ml, ls;  // RIVDL_20's values, as written
    bool has_time = false;
    Stamp time;
    bool has_fix = false;
    Fix fix;

    bool operator==(const Record&) const = default;
};

}  // namespace records

// One record of the tools' output files, as read back by halvern-export.
//
// Interface summary:
//   Kind          memory (TRACEL20's and MARDOCK's "ffff.ffffff",ccccc), tracel20_log (a
//                 logged frequency with the PC's time stamp), rivdl_20_memory, rivdl_20_log
//   kind_name(k)  the kind as the csv output names it
//   Stamp         a date and time as written, and the weekday the line names (0 Sunday)
//   Fix           a position as written: degrees, minutes, hundredths of a minute, hemisphere
//   Record        the fields of one line; texts point into the line that was read
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace exporter {

enum class Kind : std::uint8_t { memory, tracel20_log, rivdl_20_memory, rivdl_20_log };

constexpr std::array<std::string_view, 4> kind_names{"memory", "tracel20_log", "rivdl_20_memory",
                                                     "rivdl_20_log"};

constexpr std::string_view kind_name(Kind kind) {
    return kind_names[static_cast<std::size_t>(kind)];
}

struct Stamp {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // the day the line names, 0 Sunday .. 6 Saturday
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
};

struct Fix {
    Angle latitude;
    Angle longitude;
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
};

}  // namespace exporter

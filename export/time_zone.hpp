// The zone whose clock wrote the records' times: TRACEL20 stamps its log with the PC's local
// time and the Rivelon with the local time its clock was set to, neither with a zone. The
// export gives each time the UTC offset that zone had at that date and time (summer time
// included), so that GPX readers and spreadsheets place it right.
//
// Interface summary:
//   TimeZone::choose(name, error)   "" the computer's zone (TZ, else the system's), an IANA
//                                   name from the system's zoneinfo, or "+HH:MM" / "-HH:MM";
//                                   false with the reason for a zone that does not exist. A
//                                   named zone becomes the C library's (TZ is set).
//   offset_of(local)                seconds east of UTC, in whole minutes (an old local mean
//                                   time is rounded to the minute). A time that the clocks
//                                   skipped or showed twice takes the offset in force before
//                                   the change.
//   put_offset(out, seconds)        "+02:00"; returns the end
//   put_iso_zoned(out, stamp, zone) "2020-10-17T08:24:32+02:00", 25 characters
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/record.hpp"

namespace exporter {

class TimeZone {
  public:
    bool choose(std::string_view name, std::string& error);
    int offset_of(const Stamp& local) const;

  private:
    int offset_at_local(std::int64_t local) const;

    bool fixed_ = true;  // else the C library's zone
    int offset_ = 0;
    // Most records share their day with the one before; a day without a change has one offset.
    mutable std::int64_t cached_day_ = INT64_MIN;
    mutable bool cached_whole_day_ = false;
    mutable int cached_offset_ = 0;
};

char* put_offset(char* out, int seconds);
char* put_iso_zoned(char* out, const Stamp& stamp, const TimeZone& zone);

}  // namespace exporter

// When bytes cross the simulated cable: the schedule of both directions.
//
// Interface summary:
//   Nanos                  a time on the program's monotonic clock (platform/monotonic_clock.hpp)
//   now()                  the current time
//   byte_time(params)      how long one character lasts on the wire (start, data, parity, stop
//                          bits); 0 while the rate is 0
//   Schedule::arrival      when a byte read from the tool reaches the instrument
//   Schedule::departure    when a byte the instrument sends goes to the tool
//   released(due, ...)     when a USB adapter with a latency timer hands that byte on
//
// Paced (a byte time set), the bytes of a request reach the instrument one byte time apart, each
// when its last bit is in, and reply bytes leave one byte time apart. Unpaced (byte time 0),
// bytes pass at once, in order. All times are absolute, so rounding never adds up.
#pragma once

#include <cstdint>

#include "platform/line/line.hpp"
#include "platform/monotonic_clock.hpp"

namespace sim {

using Nanos = pc::Nanoseconds;

constexpr Nanos nanos_per_ms = pc::nanoseconds_per_millisecond;

Nanos now();
Nanos byte_time(const pc::LineParams& params);

class Schedule {
  public:
    void set_byte_time(Nanos byte_time) { byte_time_ = byte_time; }
    Nanos byte_time() const { return byte_time_; }

    // A byte read from the tool at `read_at`: in one byte time after it was read, and never
    // before one byte time after the byte ahead of it.
    Nanos arrival(Nanos read_at);
    // A byte the instrument sends at `event` (the arrival of the byte it answers) with a delay of
    // `delay_reads` status reads, counted from when the byte ahead of it has left: it leaves when
    // that delay is over, and never sooner than one byte time after the byte ahead of it. The
    // time returned is when it is in at the tool's end: one byte time after it started leaving.
    Nanos departure(Nanos event, std::uint32_t delay_reads);
    // The echo of the byte that arrived at `event` on a CI-V bus: that byte's own bits, so it is
    // in at the tool's end when the byte is in at the instrument. A reply starts after it.
    Nanos echo(Nanos event);

    // A new cable: nothing is under way.
    void clear() { last_arrival_ = last_departure_ = unset; }

  private:
    static constexpr Nanos unset = INT64_MIN / 2;
    Nanos byte_time_ = 0;
    Nanos last_arrival_ = unset;
    Nanos last_departure_ = unset;
};

// A byte due at `due` is handed on at the next tick of a latency timer that runs every
// `latency` from `epoch` (at once when latency is 0).
Nanos released(Nanos due, Nanos latency, Nanos epoch);

}  // namespace sim

/*
 * Keeps one running time per direction, so each byte is scheduled from the byte ahead of it.
 */
#include "instruments/sim/pacing.hpp"

#include <algorithm>

#include "platform/line/character_time.hpp"

namespace sim {

Nanos now() {
    return pc::monotonic_now();
}

Nanos byte_time(const pc::LineParams& params) {
    return params.bits_per_second == 0 ? 0 : pc::character_time(params);
}

Nanos Schedule::arrival(Nanos read_at) {
    last_arrival_ = std::max(read_at, last_arrival_) + byte_time_;
    return last_arrival_;
}

Nanos Schedule::departure(Nanos event, std::uint32_t delay_reads) {
    Nanos ready = std::max(event, last_departure_) +
                  Nanos{delay_reads} * static_cast<Nanos>(pc::status_read_nanoseconds);
    last_departure_ = std::max(ready, last_departure_ + byte_time_);
    // The tool has the byte when its last bit is in, one byte time after it started leaving.
    return last_departure_ + byte_time_;
}

Nanos Schedule::echo(Nanos event) {
    // Departures are start times, arrivals end times; stepping back one byte time lets a reply
    // start at `event` at the earliest.
    last_departure_ = std::max(last_departure_, event - byte_time_);
    return event;
}

Nanos released(Nanos due, Nanos latency, Nanos epoch) {
    if (latency <= 0 || due <= epoch) return std::max(due, epoch);
    // Rounds up to a whole tick: with epoch 0 and latency 16, due 33 gives 3 ticks, 48, while due
    // 32 stays 32.
    Nanos ticks = (due - epoch + latency - 1) / latency;
    return epoch + ticks * latency;
}

}  // namespace sim

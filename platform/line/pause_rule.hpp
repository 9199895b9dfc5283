// The pause: how long the program may leave the line alone before the chip's one-byte receive
// buffer (receive_buffer.hpp) counts it as gone, and the wire trace ends its line.
//
// Interface summary:
//   shortest_pause        no pause is shorter than this
//   pause_limit(bps)      the longest gap between register accesses that is no pause, at `bps`
//                         (0: before the program set a speed)
//   pause_limit(params)   the same at the line's speed
//   is_pause(gap, params) whether a gap between register accesses is a pause
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/line/character_time.hpp"

namespace pc {

// Two byte times of ten bits each: a longer gap between register accesses is a pause. But
// never less than a scheduler's time slice or so: a program that the host merely preempted
// while it polled has not paused, and must not lose the bytes of the reply under way.
constexpr Nanoseconds shortest_pause = 10'000'000;
constexpr Nanoseconds pause_limit(std::uint32_t bps) {
    return std::max(2 * 10 * nanoseconds_per_second / (bps != 0 ? bps : fallback_bps),
                    shortest_pause);
}
constexpr Nanoseconds pause_limit(const std::optional<LineParams>& params) {
    return pause_limit(line_bps(params));
}
constexpr bool is_pause(Nanoseconds gap, const std::optional<LineParams>& params) {
    return gap > shortest_pause && gap > pause_limit(params);
}

}  // namespace pc

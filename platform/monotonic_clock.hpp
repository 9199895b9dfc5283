// The one clock the program's waits, pauses and traces read: CLOCK_MONOTONIC, in nanoseconds.
//
// Interface summary:
//   Nanoseconds        a moment or a span
//   monotonic_now()    the clock
//   coarse_now()       the same at a few ms of resolution and a few ns a call: enough to pace
//                      the checks of a busy loop
#pragma once

#include <cstdint>

namespace pc {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds nanoseconds_per_second = 1'000'000'000;
constexpr Nanoseconds nanoseconds_per_millisecond = 1'000'000;

Nanoseconds monotonic_now();
Nanoseconds coarse_now();

}  // namespace pc

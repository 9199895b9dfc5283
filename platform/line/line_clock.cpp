/*
 * Reads the monotonic clock, which wall-clock changes don't set back.
 */
#include "platform/line/line_clock.hpp"

#include <ctime>

namespace pc {

Nanoseconds monotonic_now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Converted before multiplying, so the product isn't limited to time_t's width.
    return Nanoseconds{t.tv_sec} * nanoseconds_per_second + t.tv_nsec;
}

}  // namespace pc

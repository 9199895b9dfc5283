/*
 * Folds a kernel clock's seconds and nanoseconds into one count, the seconds widened to 64 bits
 * before they are multiplied.
 */
#include "platform/monotonic_clock.hpp"

#include <ctime>

namespace pc {
namespace {

Nanoseconds read_clock(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return Nanoseconds{t.tv_sec} * nanoseconds_per_second + t.tv_nsec;
}

}  // namespace

Nanoseconds monotonic_now() {
    return read_clock(CLOCK_MONOTONIC);
}

Nanoseconds coarse_now() {
    return read_clock(CLOCK_MONOTONIC_COARSE);
}

}  // namespace pc

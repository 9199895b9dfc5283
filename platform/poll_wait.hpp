// ppoll() without glibc's fortified wrapper, which glibc before 2.37 gets wrong where time_t
// is made 64 bits on a 32-bit target (armhf with _TIME_BITS=64): under _FORTIFY_SOURCE, as
// Debian's packages build, it hands the 64-bit time-out to the 32-bit call, which reads it as
// zero, and every wait spins a core.
//
// Interface summary:
//   poll_wait(fds, count, timeout)   ppoll(fds, count, timeout, nullptr); timeout nullptr waits
//                                    without end
#pragma once

#include <poll.h>

#include <ctime>

namespace pc {

int poll_wait(pollfd* fds, nfds_t count, const timespec* timeout);

}  // namespace pc

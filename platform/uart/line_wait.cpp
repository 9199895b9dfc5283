#include "platform/uart/line_wait.hpp"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/console/frontend.hpp"
#include "platform/session.hpp"

namespace pc {
namespace {

// A short block watches the line alone, so that a reply under way, one short block a byte,
// does not pay for the keyboard each time; the keyboard is watched at least every 10 ms.
constexpr Nanoseconds short_block = 2'000'000;
constexpr Nanoseconds keys_watched_every = 10'000'000;
Nanoseconds keys_watched_at = 0;

}  // namespace

short block_on_line(int fd, short events, Nanoseconds until) {
    const int keyboard = frontend().key_descriptor();
    for (;;) {
        const Nanoseconds now = monotonic_now();
        const Nanoseconds left = until - now;
        if (left <= 0) return 0;
        const bool watch = keyboard >= 0 && (fd < 0 || left > short_block ||
                                             now - keys_watched_at >= keys_watched_every);
        const int keys = watch ? keyboard : -1;
        if (watch) {
            keys_watched_at = now;
            frontend().keys_watched();
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (fd >= 0) fds[count++] = {fd, events, 0};
        if (keys >= 0) fds[count++] = {keys, POLLIN, 0};
        const timespec timeout{static_cast<time_t>(left / nanoseconds_per_second),
                               static_cast<long>(left % nanoseconds_per_second)};
        const int ready = ::ppoll(fds, count, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) safe_point();
            return 0;
        }
        if (ready == 0) return 0;
        const bool keyed = keys >= 0 && fds[count - 1].revents != 0;
        if (keyed) frontend().keys_ready();
        if (fd >= 0 && fds[0].revents != 0) return fds[0].revents;
        if (keyed) return 0;
    }
}

}  // namespace pc

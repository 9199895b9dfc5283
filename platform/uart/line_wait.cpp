#include "platform/uart/line_wait.hpp"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/console/frontend.hpp"
#include "platform/session.hpp"

namespace pc {

short block_on_line(int fd, short events, Nanoseconds until) {
    const int keys = frontend().key_descriptor();
    for (;;) {
        const Nanoseconds left = until - monotonic_now();
        if (left <= 0) return 0;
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

#include "platform/uart/line_wait.hpp"

#include <poll.h>
#include <sys/epoll.h>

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

timespec duration(Nanoseconds length) {
    return {static_cast<time_t>(length / nanoseconds_per_second),
            static_cast<long>(length % nanoseconds_per_second)};
}

// The line alone, watched through epoll: its registration lasts from block to block, where
// poll() sets one up and takes it down each time, a byte's share of the CPU.
class LineAlone {
  public:
    static constexpr int unavailable = -1;

    // The line's revents; 0 when the time ran out or a signal came; unavailable when epoll
    // cannot serve (the caller polls instead).
    int wait(int fd, short events, Nanoseconds left) {
        if (!watching(fd, events)) return unavailable;
        const timespec timeout = duration(left);
        epoll_event got{};
        const int ready = ::epoll_pwait2(epoll_, &got, 1, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) return 0;
            if (errno == ENOSYS) broken_ = true;  // a kernel older than 5.11
            return unavailable;
        }
        if (ready > 0) return static_cast<short>(got.events);
        // A descriptor closed and opened again under its number is no longer registered: a
        // look of its own says so, and the next block registers it anew.
        pollfd look{fd, events, 0};
        if (::poll(&look, 1, 0) <= 0) return 0;
        registered_ = -1;
        return look.revents;
    }

  private:
    bool watching(int fd, short events) {
        if (broken_) return false;
        if (epoll_ < 0) epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) {
            broken_ = true;
            return false;
        }
        if (fd == registered_ && events == registered_events_) return true;
        if (registered_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, registered_, nullptr);
        epoll_event wanted{};
        wanted.events = static_cast<std::uint32_t>(events);  // POLLIN, POLLOUT: epoll's values
        wanted.data.fd = fd;
        registered_ = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &wanted) == 0 ? fd : -1;
        registered_events_ = events;
        return registered_ >= 0;
    }

    int epoll_ = -1;
    int registered_ = -1;
    short registered_events_ = 0;
    bool broken_ = false;
};

LineAlone line_alone;

}  // namespace

short block_on_line(int fd, short events, Nanoseconds until) {
    const int keyboard = frontend().key_descriptor();
    for (;;) {
        const Nanoseconds now = monotonic_now();
        const Nanoseconds left = until - now;
        if (left <= 0) return 0;
        const bool watch = keyboard >= 0 && (fd < 0 || left > short_block ||
                                             now - keys_watched_at >= keys_watched_every);
        if (!watch && fd >= 0) {
            const int revents = line_alone.wait(fd, events, left);
            if (revents != LineAlone::unavailable) {
                safe_point();
                return static_cast<short>(revents);
            }
        }
        const int keys = watch ? keyboard : -1;
        if (watch) {
            keys_watched_at = now;
            frontend().keys_watched();
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (fd >= 0) fds[count++] = {fd, events, 0};
        if (keys >= 0) fds[count++] = {keys, POLLIN, 0};
        const timespec timeout = duration(left);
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

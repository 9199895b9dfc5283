#include "platform/line/line_wait.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/prctl.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "platform/console/frontend.hpp"
#include "platform/poll_wait.hpp"
#include "platform/signals.hpp"

namespace pc {
namespace {

timespec duration(Nanoseconds length) {
    return {static_cast<time_t>(length / nanoseconds_per_second),
            static_cast<long>(length % nanoseconds_per_second)};
}

// What a block ended with.
struct Ready {
    short line = 0;  // the line's revents
    bool keys = false;
    bool interrupted = false;  // a signal came
};

// poll() on the line and the keyboard, where epoll cannot serve.
Ready poll_both(int fd, short events, int keyboard, Nanoseconds left) {
    pollfd fds[2];
    nfds_t count = 0;
    if (fd >= 0) fds[count++] = {fd, events, 0};
    if (keyboard >= 0) fds[count++] = {keyboard, POLLIN, 0};
    const timespec timeout = duration(left);
    const int ready = poll_wait(fds, count, &timeout);
    Ready r;
    if (ready < 0) {
        r.interrupted = errno == EINTR;
        return r;
    }
    if (ready == 0) return r;
    if (fd >= 0) r.line = fds[0].revents;
    r.keys = keyboard >= 0 && fds[count - 1].revents != 0;
    return r;
}

// The line and the keyboard watched through epoll: their registrations last from block to
// block, where poll() sets them up and takes them down each time, a byte's share of the CPU
// while a reply is under way (one block a byte).
class Watched {
  public:
    // False when epoll cannot serve (the caller polls instead).
    bool wait(int fd, short events, int keyboard, Nanoseconds left, Ready& ready) {
        if (!watching(line_, fd, events) || !watching(keys_, keyboard, POLLIN)) return false;
        const timespec timeout = duration(left);
        std::array<epoll_event, 2> got{};
        const int count = ::epoll_pwait2(epoll_, got.data(), got.size(), &timeout, nullptr);
        if (count < 0) {
            if (errno == ENOSYS) broken_ = true;  // a kernel older than 5.11
            ready.interrupted = errno == EINTR;
            return errno == EINTR;
        }
        for (int i = 0; i < count; ++i) {
            if (got[i].data.u32 == line_tag) ready.line = static_cast<short>(got[i].events);
            if (got[i].data.u32 == keys_tag) ready.keys = true;
        }
        if (count == 0 && fd >= 0) look_again(fd, events, keyboard, ready);
        return true;
    }

    // The kernel drops a closed descriptor's registration by itself; what this set believes
    // must go too, or the number opened again would seem registered already.
    void forget(int fd) {
        if (fd < 0 || line_.fd != fd) return;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        line_.fd = -1;
    }

  private:
    static constexpr std::uint32_t line_tag = 1;
    static constexpr std::uint32_t keys_tag = 2;

    struct Registration {
        std::uint32_t tag;
        int fd = -1;
        short events = 0;
    };

    // A descriptor closed elsewhere (not through forget_line) and opened again under its
    // number is no longer registered: when a block on the line times out, a look of its own
    // tells, and the descriptor is registered anew. The keyboard stays open for the program's
    // life.
    void look_again(int fd, short events, int keyboard, Ready& ready) {
        ready = poll_both(fd, events, keyboard, 0);
        if (ready.line != 0) line_.fd = -1;
        if (ready.keys) keys_.fd = -1;
    }

    bool watching(Registration& slot, int fd, short events) {
        if (broken_) return false;
        if (epoll_ < 0) epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ < 0) {
            broken_ = true;
            return false;
        }
        if (fd == slot.fd && events == slot.events) return true;
        if (slot.fd >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, slot.fd, nullptr);
        slot.fd = -1;
        if (fd < 0) return true;
        epoll_event wanted{};
        wanted.events = static_cast<std::uint32_t>(events);  // POLLIN, POLLOUT: epoll's values
        wanted.data.u32 = slot.tag;
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &wanted) != 0 &&
            (errno != EEXIST || ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &wanted) != 0)) {
            return false;  // not a descriptor epoll takes: poll() serves it
        }
        slot.fd = fd;
        slot.events = events;
        return true;
    }

    int epoll_ = -1;
    Registration line_{line_tag};
    Registration keys_{keys_tag};
    bool broken_ = false;
};

// A block that leaves an open line alone (a reply is gathered) has a set of its own, so that the
// line's registration stays in place for the next block on it.
Watched watched;
Watched keys_only;

// The kernel may end a timed wait up to its timer slack late, 50 us by default: a reply slept
// through would be taken that much late, every time.
constexpr unsigned long timer_slack_ns = 1'000;

short block(Watched& set, int fd, short events, Nanoseconds until) {
    static const bool precise = ::prctl(PR_SET_TIMERSLACK, timer_slack_ns) == 0;
    static_cast<void>(precise);
    const Nanoseconds left = until - monotonic_now();
    if (left <= 0) return 0;
    const int keyboard = frontend().key_descriptor();
    if (keyboard >= 0) frontend().keys_watched();
    Ready ready;
    if (!set.wait(fd, events, keyboard, left, ready)) {
        ready = poll_both(fd, events, keyboard, left);
    }
    if (ready.interrupted) safe_point();
    if (ready.keys) frontend().keys_ready();
    return ready.line;
}

}  // namespace

short block_on_line(int fd, short events, Nanoseconds until) {
    return block(watched, fd, events, until);
}

void block_on_keys(Nanoseconds until) {
    block(keys_only, -1, 0, until);
}

void forget_line(int fd) {
    watched.forget(fd);
    keys_only.forget(fd);
}

}  // namespace pc

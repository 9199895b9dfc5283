// When a network far end connects, and how long the program's access waits for it. Fed the
// moments and what the connection did; no I/O, no clock.
//
// Interface summary:
//   ConnectPolicy(answer_awaited)  answer_awaited: a connection made for the program's use is
//                          waited for until the server's first answer (rfc2217: its own
//                          negotiation first, so what we sent is ahead of the request), else
//                          until the connect (socket://, where the server says nothing)
//   may_try(at)            closed: whether a try goes on now (not within retry_interval of a
//                          failed one); the wait for a connection made for the program's use
//                          starts at its first try
//   tried(under_way)       what the try came to: still under way (resolving, connecting) or not
//   connected(at), answered()   the connection is open; the server sent something on it
//   proves(at)             open: true once, as the connection has lasted proven_after (a good
//                          one: what went wrong before is no longer told)
//   wait_over(at)          ends the wait once the connection is open (and answered, where that is
//                          awaited); at wait_limit ends it anyway, and true when a try still under
//                          way is then to fail as timed out
//   failed(at)             a try failed: the next waits retry_interval, and is the program's
//                          attempt (not waited for, as on a dead line)
//   lost(at)               an open connection ended: a good one is a pulled cable, connected again
//                          at once for the program's use; one the server ends within proven_after
//                          was turned away, and waits retry_interval as a failed try
//   let_go()               we closed it: the next use connects again at once, for the program's use
//   open(), under_way()    the connection's state
//   waiting()              the program's access waits for the connection: the first since the
//                          port was taken, or since a good one was lost, from its first try until
//                          wait_over
#pragma once

#include "platform/line/far_end.hpp"
#include "platform/monotonic_clock.hpp"

namespace pc {

// A connection that lasts this long is a good one. One the server ends sooner (ser2net answers
// a second client with its own text and closes) is tried again only after retry_interval, as a
// refused one.
constexpr Nanoseconds proven_after = 1'000'000'000;
constexpr Nanoseconds retry_interval = 500'000'000;  // between connection tries
// A connection made for the program's use is waited for this long at most, from its first try
// to the server's first answer.
constexpr Nanoseconds wait_limit = 3'000'000'000;

class ConnectPolicy {
  public:
    explicit ConnectPolicy(bool answer_awaited) : answer_awaited_(answer_awaited) {}

    bool may_try(Nanoseconds at);
    void tried(bool under_way) { under_way_ = under_way; }
    void connected(Nanoseconds at);
    void answered() { answered_ = true; }
    bool proves(Nanoseconds at);
    bool wait_over(Nanoseconds at);
    void failed(Nanoseconds at);
    void lost(Nanoseconds at);
    void let_go();

    bool open() const { return open_; }
    bool under_way() const { return under_way_; }
    bool waiting() const {
        return awaited_ && (under_way_ || (open_ && answer_awaited_ && !answered_));
    }

  private:
    bool answer_awaited_;
    Reopening reopening_{retry_interval};
    bool open_ = false;
    bool under_way_ = false;
    // The next connection is made for the program's use: its access waits for it, from
    // wait_began on.
    bool awaited_ = true;
    Nanoseconds wait_began_ = 0;
    bool answered_ = false;
    Nanoseconds connected_at_ = 0;
    bool proven_ = false;
};

}  // namespace pc

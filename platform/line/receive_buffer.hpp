// The 8250's receive buffer as every line backend keeps it: the one-byte receive rule.
//
// Interface summary:
//   arrive(bytes)              bytes that came in from the line, in order
//   ready(), size()            whether a byte waits (data ready), and how many
//   take()                     the receive buffer register: the next byte, the last one again
//                              when none waits
//   taken()                    bytes handed to the program so far
//   access(at, limit, drain)   a register access at `at`; after a pause (a gap longer than
//                              limit(), asked only for a gap of more than shortest_pause),
//                              drain() fetches what the line still holds and only the newest
//                              byte is kept
//   touch(at)                  the program was busy with the line until `at` (a wait blocked)
//   pause_limit(params)        the longest gap between register accesses that is no pause
//                              (pause_rule.hpp)
//
// An 8250 holds one received byte, and a byte that arrives while the last one is unread
// overwrites it; a tty queues everything. The tools rely on the chip (one flush read clears
// what came in between exchanges), so: when the program reads the port again after a pause of
// more than two byte times, what came meanwhile is dropped but the newest byte; while it keeps
// polling, bytes are handed out in order. Time comes from the caller: a backend on a real line
// gives the monotonic clock, the in-process line its own count.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/line/pause_rule.hpp"

namespace pc {

class ReceiveBuffer {
  public:
    template <class It>
    void arrive(It first, It last) {
        // One by one: a range insert into an empty deque takes a new block every time.
        for (; first != last; ++first) bytes_.push_back(*first);
    }
    void arrive(std::uint8_t byte) { bytes_.push_back(byte); }
    bool ready() const { return !bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t take();
    std::uint64_t taken() const { return taken_; }
    void clear() { bytes_.clear(); }

    template <class Limit, class Drain>
    void access(Nanoseconds at, Limit&& limit, Drain&& drain) {
        if (last_access_ && at - *last_access_ > shortest_pause && at - *last_access_ > limit()) {
            drain();
            keep_newest();
        }
        last_access_ = at;
    }
    void touch(Nanoseconds at) { last_access_ = at; }

  private:
    void keep_newest();

    std::deque<std::uint8_t> bytes_;
    std::uint8_t last_ = 0;
    std::uint64_t taken_ = 0;
    std::optional<Nanoseconds> last_access_;
};

}  // namespace pc

// The 8250's receive buffer as every line backend keeps it: the one-byte receive rule.
//
// Interface summary:
//   arrive(bytes)              bytes that came in from the line, in order
//   ready(), size()            whether a byte waits (data ready), and how many
//   take()                     the receive buffer register: the next byte, the last one again
//                              when none waits
//   taken()                    bytes handed to the program so far
//   access(at, params, drain)  a register access at `at`; after a pause, drain() fetches
//                              what the line still holds and only the newest byte is kept
//   keep_newest()              all received but the newest byte is dropped
//   pause_limit(params)        the longest gap between register accesses that is no pause
//   is_pause(gap, params)      whether a gap between register accesses is a pause
//                              (both in pause_rule.hpp)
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

    template <class Drain>
    void access(Nanoseconds at, const std::optional<LineParams>& params, Drain&& drain) {
        if (last_access_ && is_pause(at - *last_access_, params)) {
            drain();
            keep_newest();
        }
        last_access_ = at;
    }
    void keep_newest();

  private:
    std::deque<std::uint8_t> bytes_;
    std::uint8_t last_ = 0;
    std::uint64_t taken_ = 0;
    std::optional<Nanoseconds> last_access_;
};

}  // namespace pc

// Taking a reply in at once: a program that said how many bytes it will read in a row (the
// reply to its request) need not be woken for each of them. Once the first is in, the rest
// come no faster than the line's rate, so a wait may sleep without watching the line until all
// but the last of them can be in, and then finds them together. It reads no clock of its own.
//
// Interface summary:
//   expect(bytes, character)     the program will read `bytes` bytes in a row, until it sends;
//                                `character`: one byte time on the line
//   sent()                       a byte went out: the reply is over
//   taken(at, waiting)           the program read a byte at `at`, `waiting` more behind it; the
//                                first came `waiting` byte times before at the latest
//   hold_until(now, limit)       when a wait that finds nothing received may sleep to, without
//                                watching the line (nullopt: it watches the line as ever);
//                                `limit`: the time to the program's poll limit
//   held(at, received)           a sleep ended at `at` with `received` bytes waiting: a line
//                                that brought more than its rate allows is not slept on again
//
// The sleep aims half a byte before the last byte is due, so that the last one still wakes the
// wait as it comes and the reply ends when it would have. A byte comes at most a tenth of the
// program's poll limit later than it would have (a time-out after a reply that stops short is
// late by that much at most), and a line whose bytes come in bursts of their own (a
// pseudo-terminal that another program fills, a raw TCP port) is seen and left alone: there a
// byte may come long before its time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/uart/line_clock.hpp"

namespace pc {

class ReplyGather {
  public:
    static constexpr Nanoseconds share_of_limit = 10;
    static constexpr std::uint32_t burst_allowance = 2;  // bytes a late first wake-up may add

    void expect(std::uint32_t bytes, Nanoseconds character) {
        expected_ = bytes;
        taken_ = 0;
        character_ = character;
    }
    void sent() { expected_ = taken_ = 0; }
    void taken(Nanoseconds at, std::size_t waiting) {
        if (expected_ == 0) return;
        if (taken_++ == 0) start_ = at - static_cast<Nanoseconds>(waiting) * character_;
        --expected_;
    }

    std::optional<Nanoseconds> hold_until(Nanoseconds now, Nanoseconds limit) const;
    void held(Nanoseconds at, std::size_t received);

    bool paced() const { return paced_; }

  private:
    std::uint32_t expected_ = 0;  // bytes of the reply the program will still read
    std::uint32_t taken_ = 0;     // bytes of it read so far
    Nanoseconds character_ = 0;
    Nanoseconds start_ = 0;  // when the first was in, as far as is known
    bool paced_ = true;      // the line never brought bytes faster than its rate
};

}  // namespace pc

// Taking a reply in at once: a program that said how many bytes its reply has (the good reply
// to its request) need not be woken for each of them. Once the first is in, the rest come no
// faster than the line's rate, so a wait may sleep without watching the line until all but the
// last of them can be in, and then finds them together. It reads no clock of its own.
//
// Interface summary:
//   expect(bytes, character, pause)
//                                the program will read at most `bytes` bytes in a row, until it
//                                sends; `character`: one byte time on the line; `pause`: a gap
//                                between two reads that the receive rule takes for a pause
//   over()                       the reply is over: a byte went out, or the settings changed
//   taken(at, waiting)           the program read a byte at `at`, `waiting` more behind it; the
//                                first came `waiting` byte times before at the latest
//   hold_until(now, limit)       when a wait that finds nothing received may sleep to, without
//                                watching the line (nullopt: it watches the line as ever);
//                                `limit`: the time to the program's poll limit
//   held(at, received)           a sleep ended at `at` with `received` bytes waiting
//   paced()                      whether replies on this line are still gathered
//
// A sleep ends at the earliest of:
// - half a byte time (1 ms at least) before the last byte is due: the last byte still wakes the
//   wait as it comes, so the reply ends when it would have;
// - a tenth of the time to the program's poll limit: a reply that stops short, or a shorter one
//   (a refusal), ends that much late at most;
// - a byte time (1 ms at least) before a pause: the wire trace keeps a reply on one line.
// Replies are taken as they come on a line whose bytes come sooner than its rate allows (a
// pseudo-terminal another program fills, a raw TCP port): once a sleep finds more bytes than the
// rate allows, or two replies in a row that were slept through were whole before their sleep
// ended.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/line/character_time.hpp"

namespace pc {

class ReplyGather {
  public:
    static constexpr std::int64_t share_of_limit = 10;      // a sleep: the time to the limit / this
    static constexpr Nanoseconds least_margin = 1'000'000;  // before the last byte is due
    static constexpr std::uint32_t burst_allowance = 2;     // bytes a late first wake-up may add
    static constexpr int strikes_out = 2;  // replies slept through in a row that outran a sleep

    void expect(std::uint32_t bytes, Nanoseconds character, Nanoseconds pause) {
        if (slept_ && !outran_) strikes_ = 0;
        slept_ = outran_ = false;
        expected_ = bytes;
        taken_ = 0;
        character_ = character;
        pause_ = pause;
    }
    void over() { expected_ = taken_ = 0; }
    void taken(Nanoseconds at, std::size_t waiting) {
        if (expected_ == 0) return;
        if (taken_++ == 0) start_ = at - static_cast<Nanoseconds>(waiting) * character_;
        --expected_;
    }

    std::optional<Nanoseconds> hold_until(Nanoseconds now, Nanoseconds limit) const;
    void held(Nanoseconds at, std::size_t received);

    bool paced() const { return strikes_ < strikes_out; }

  private:
    std::uint32_t expected_ = 0;  // bytes of the reply the program will still read at most
    std::uint32_t taken_ = 0;     // bytes of it read so far
    Nanoseconds character_ = 0;
    Nanoseconds pause_ = 0;
    Nanoseconds start_ = 0;  // when the first was in, as far as is known
    int strikes_ = 0;        // of those replies in a row
    bool slept_ = false;     // this reply was slept through
    bool outran_ = false;    // and it was whole before a sleep ended
};

}  // namespace pc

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
//   rest_due(first, waiting, limit)
//                                the first byte came by `first` (`waiting` bytes received then,
//                                0: not known) and the line has shown it is paced: when the
//                                wait may sleep to, before the program has it, so that the whole
//                                reply is taken in at once (nullopt: it is handed on at once);
//                                `limit`: the program's poll limit for a byte, as a time
//   gathering(first, waiting, gone)
//                                the wait sleeps so; `gone`: when the request had left
//   reply_due(now, gone, limit)  the request left at `gone` and the instrument's answer time is
//                                known: when a wait for the first byte may sleep to, without
//                                watching the line, so that the whole reply is in (nullopt: it
//                                watches the line as ever); `limit` as for hold_until
//   slept_through(at, received, gone)
//                                that sleep ended at `at` with `received` bytes waiting
//   credit(at)                   the program took the last byte waiting at `at`: how long ago it
//                                would have had it, had the wait not slept (0 for none)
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
//
// Once run_to_gather replies in a row were slept through so and did not outrun their sleeps,
// the line is paced: the next replies' first byte is held back until the rest is due (a byte
// time per byte after it), and the program takes the whole reply in a row, woken twice a reply
// (its first byte, the sleep's end) where the sleeps above wake it three or four times. Every
// look_every-th reply is slept through as above, so that a line that no longer keeps its rate
// is seen. And where the time from a request's end to its reply's first byte is known (the
// least of those heard) and short (an instrument that answers at once, within two byte
// times), the wait for the reply sleeps until the reply is due in whole: woken once a reply. Every
// time_every-th reply has its first byte heard again; a reply not begun when the sleep ends makes
// the time unknown until one is heard. The program's poll counts stay those of the line: the wait
// for the first byte ends when it came, and when a reply stops short, the wait for its missing byte
// is credited with the time since the last one came, so that its time-out ends when it would have.
// A reply whole with its first byte (a line that writes replies at once) is handed on at once.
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
    static constexpr int strikes_out = 2;    // replies slept through in a row that outran a sleep
    static constexpr int run_to_gather = 2;  // replies at the rate in a row: the line is paced
    static constexpr int look_every = 64;    // replies: one of them is slept through as above
    static constexpr int time_every = 8;     // replies: one of them has its first byte heard

    void expect(std::uint32_t bytes, Nanoseconds character, Nanoseconds pause) {
        if (slept_ && !outran_ && !deferred_) strikes_ = 0;
        if (slept_) run_ = outran_ ? 0 : run_ + 1;
        slept_ = outran_ = deferred_ = false;
        expected_ = bytes;
        taken_ = 0;
        character_ = character;
        pause_ = pause;
    }
    void over() { expected_ = taken_ = 0; }
    void taken(Nanoseconds at, std::size_t waiting) {
        if (expected_ == 0) return;
        if (taken_++ == 0 && !deferred_) {
            start_ = at - static_cast<Nanoseconds>(waiting) * character_;
        }
        --expected_;
    }

    std::optional<Nanoseconds> hold_until(Nanoseconds now, Nanoseconds limit) const;
    void held(Nanoseconds at, std::size_t received);

    std::optional<Nanoseconds> rest_due(Nanoseconds first, std::size_t waiting,
                                        Nanoseconds limit) const;
    void gathering(Nanoseconds first, std::size_t waiting, Nanoseconds gone);
    std::optional<Nanoseconds> reply_due(Nanoseconds now, Nanoseconds gone,
                                         Nanoseconds limit) const;
    void slept_through(Nanoseconds at, std::size_t received, Nanoseconds gone);
    Nanoseconds credit(Nanoseconds at) const;

    bool paced() const { return strikes_ < strikes_out; }

  private:
    std::uint32_t expected_ = 0;  // bytes of the reply the program will still read at most
    std::uint32_t taken_ = 0;     // bytes of it read so far
    Nanoseconds character_ = 0;
    Nanoseconds pause_ = 0;
    Nanoseconds start_ = 0;    // when the first was in, as far as is known
    int strikes_ = 0;          // of those replies in a row
    bool slept_ = false;       // this reply was slept through
    bool outran_ = false;      // and it was whole before a sleep ended
    int run_ = 0;              // replies in a row slept through that came no faster than the rate
    Nanoseconds answer_ = -1;  // the first byte's time after the request had gone (-1: unknown)
    bool deferred_ = false;    // this reply's first byte was held back until its rest was due
};

}  // namespace pc

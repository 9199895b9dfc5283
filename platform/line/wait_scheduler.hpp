// When a line wait blocks, and for how long: the status reads of a program that polls are paid
// from a bank of real time, and the bank is filled by blocking. It reads no clock of its own:
// every call is given the moments it needs, so a test can drive it with a fake clock.
//
// Interface summary:
//   WaitScheduler(at)            the program's first wait begins at `at`
//   sent(at, character)          the program wrote a byte at `at`; `character` is one byte time
//   wait_starts(at, character, held)
//                                a byte went in or out at `at`: the next wait begins; `held`:
//                                the byte sent still waits for the line to take it
//   first_look()                 true for the first status read after that: it is answered at
//                                once (a program sending a request finds room for its next
//                                byte), its time paid with the next wait
//   must_block()                 the bank cannot pay for one more status read
//   slice_end(start)             a block begun at `start` lasts until then at most
//   blocked(start, end, came)    a block lasted from `start` to `end`; `came`: it ended because
//                                what the program waits for came
//   pay(reads)                   status reads from the bank (into debt for the first look,
//                                which the wait's first block pays back)
//   reads_paid_for()             how many more status reads the bank pays without a block
//   expect_status_reads(reads)   the program reads the status at most `reads` more times in
//                                this wait and then gives up (its poll limit); until the next
//                                byte in or out
//   until_limit()                the time those reads stand for (0 or less: not told)
//   reads_told()                 those reads still to be made (0: not told)
//   limit_told()                 the time of the last poll limit told, a whole wait's (0: none)
//   wire_free()                  when the bytes sent so far will have left
//   credit(time)                 the wait begun is `time` old already: a program that would
//                                have begun it then has made its status reads of that time
//
// A status read that finds nothing new asks first_look, then must_block; when it must block,
// it blocks on the line and the keyboard until slice_end and tells blocked; then it pays.
//
// Slices: 1 ms, lengthened to 4 ms while the line stays silent, and to a 32nd of the wait so
// far in a long silence (every wake-up costs CPU, 20 to 30 us on a virtual machine, and a byte
// or a key ends a slice at once anyway). A slice may outlast the program's poll limit, so a
// time-out ends at most a 32nd late, or 4 ms. After a byte in or out the first slice lasts
// until the reply's first byte can be in (the bytes sent have left, and one byte time more),
// so a reply under way costs one wake-up per byte (or a few a reply, where the program tells how
// long its reply is: reply_gather.hpp).
//
// A program that tells its poll limit (expect_status_reads) is not woken to pay on the way: one
// block lasts until its reads are paid for (100 ms at most; after the first slice where the line
// had not taken the byte sent), so a time-out costs one or two wake-ups and ends when the limit
// is reached, not up to a slice later.
#pragma once

#include <cstdint>

#include "platform/line/character_time.hpp"
#include "platform/line/line.hpp"

namespace pc {

class WaitScheduler {
  public:
    static constexpr Nanoseconds read_cost = static_cast<Nanoseconds>(status_read_nanoseconds);
    static constexpr Nanoseconds first_slice = 1'000'000;
    static constexpr Nanoseconds short_slice_limit = 4'000'000;
    static constexpr std::int64_t slice_share_of_wait = 32;  // a slice: the wait so far / this
    static constexpr Nanoseconds longest_slice = 100'000'000;
    static constexpr std::int64_t max_sent_ahead = 32;  // bytes: a whole command buffer

    explicit WaitScheduler(Nanoseconds at) : wait_start_(at) {}

    void sent(Nanoseconds at, Nanoseconds character);
    void wait_starts(Nanoseconds at, Nanoseconds character, bool held);
    // Inline, as every status read asks it.
    bool first_look() {
        if (!answered_) return false;
        answered_ = false;
        pay();
        return true;
    }
    bool must_block() const { return bank_ < read_cost; }
    Nanoseconds slice_end(Nanoseconds start) const { return start + slice_; }
    void blocked(Nanoseconds start, Nanoseconds end, bool came);
    void pay(std::uint32_t reads = 1) {
        bank_ -= read_cost * reads;
        owed_ -= read_cost * reads;
    }
    std::uint32_t reads_paid_for() const {
        return bank_ < read_cost ? 0 : static_cast<std::uint32_t>(bank_ / read_cost);
    }

    void expect_status_reads(std::uint32_t reads);
    Nanoseconds limit_told() const { return told_; }
    Nanoseconds wire_free() const { return wire_free_; }
    void credit(Nanoseconds time) { bank_ += time; }

    Nanoseconds slice() const { return slice_; }
    Nanoseconds bank() const { return bank_; }

    // The time the reads the program will still make in this wait stand for, as far as it
    // told (expect_status_reads); 0 or less: not told, or all of them made.
    Nanoseconds until_limit() const { return owed_ - bank_; }
    // The status reads the program said it would still make in this wait (0: not told).
    std::uint32_t reads_told() const {
        return owed_ < read_cost ? 0 : static_cast<std::uint32_t>(owed_ / read_cost);
    }

  private:
    Nanoseconds bank_ = 0;  // real time that empty status reads may still spend
    Nanoseconds owed_ = 0;  // the real time of the reads the program said it would still make
    Nanoseconds told_ = 0;  // the real time of the last poll limit told
    Nanoseconds slice_ = first_slice;
    Nanoseconds wait_start_;     // the program's last byte in or out: its wait began then
    Nanoseconds wire_free_ = 0;  // when the bytes sent so far will have left on a real line
    bool answered_ = false;      // a byte was read or written since the last status read
    bool held_ = false;          // the line had not taken the byte that began the wait
};

}  // namespace pc

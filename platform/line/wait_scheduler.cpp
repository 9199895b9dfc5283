#include "platform/line/wait_scheduler.hpp"

#include <algorithm>

namespace pc {

// No more than a command buffer's bytes ahead: a tty that takes bytes faster than the line (a
// pseudo-terminal nobody reads) says nothing about when they leave.
void WaitScheduler::sent(Nanoseconds at, Nanoseconds character) {
    wire_free_ = std::min(std::max(wire_free_, at) + character, at + max_sent_ahead * character);
}

// A reply cannot be in before the bytes sent so far have left and one byte more has come, nor
// the next byte of a reply sooner than a byte time after the last; so the first slice lasts
// until then and a little longer, instead of waking on the way (an echo, in as its byte
// leaves, ends the slice early). The byte more is counted as 4 ms at most, so that at a low
// rate a time-out still ends at most 4 ms late.
void WaitScheduler::wait_starts(Nanoseconds at, Nanoseconds character, bool held) {
    const Nanoseconds one_more = std::min(character, short_slice_limit);
    const Nanoseconds earliest = std::max(wire_free_, at) + one_more;
    slice_ = held ? first_slice : std::max(first_slice, earliest - at + first_slice / 2);
    wait_start_ = at;
    held_ = held;
    answered_ = true;
    bank_ = 0;  // each wait pays its own reads: no debt nor time left over from the last one
    owed_ = 0;
}

// Told after the byte in or out that began the wait: the wait blocks once, until its limit (100
// ms at most), as a byte or a key ends the block the moment it comes. Where the line has not
// taken the byte sent, the first slice stays, so that it is looked for again soon.
void WaitScheduler::expect_status_reads(std::uint32_t reads) {
    owed_ = told_ = read_cost * reads;
    if (until_limit() <= 0) return;
    slice_ = held_ ? std::min(slice_, until_limit()) : std::min(until_limit(), longest_slice);
}

void WaitScheduler::blocked(Nanoseconds start, Nanoseconds end, bool came) {
    if (came) {
        // The time blocked was this wait's, so none of it is left for the status reads of the
        // next one (they would spin through it at once).
        bank_ = std::min(bank_, Nanoseconds{0});
        slice_ = first_slice;
        return;
    }
    bank_ += end - start;
    if (owed_ > 0 && until_limit() > 0) {
        slice_ = std::min(until_limit(), longest_slice);
        return;
    }
    const Nanoseconds share = (end - wait_start_) / slice_share_of_wait;
    slice_ = std::min({2 * slice_, std::max(short_slice_limit, share), longest_slice});
}

}  // namespace pc

#include "platform/line/line_timing.hpp"

#include <algorithm>

namespace pc {

// A status read that finds nothing new costs no system call, and those that cannot find
// anything new either are answered ahead, so that they cost no call at all.
std::uint8_t LineTiming::status_read(LineIo& io) {
    settle();
    std::uint8_t lsr = io.status();
    if (lsr == all_ready || wait_.first_look()) return lsr;
    if (held_since_) {
        deliver(io);  // the program waits: what it wrote leaves now
        lsr = io.status();
    }
    if (clock_look_due()) {
        deliver(io);  // reads without a write: the program waits for something
        io.reach(io.now());
        lsr = io.status();
        if (lsr == all_ready) return lsr;
    }
    if (wait_.must_block()) {
        wait_step(io);
        lsr = io.status();
        if (lsr == all_ready) return lsr;
    }
    wait_.pay();
    answer_ahead(lsr);
    return lsr;
}

void LineTiming::wait_step(LineIo& io) {
    io.reach(io.now());
    const Nanoseconds start = io.now();  // after a connection the access waited for
    if (io.status() == all_ready) return;
    io.idle();
    deliver(io);
    if (io.can_sleep()) {
        if (const auto until = reply_.hold_until(start, wait_.until_limit())) {
            const LineIo::Woken woken = io.sleep(*until);
            reply_.held(woken.at, woken.waiting);
            wait_.blocked(start, woken.at, woken.waiting != 0);
            return;
        }
    }
    const std::uint8_t before = io.status();
    const LineIo::Woken woken = io.block(wait_.slice_end(start));
    wait_.blocked(start, woken.at, woken.line_event && (io.status() & ~before) != 0);
}

// Nothing can change until the next look at the clock or the next block; in a wait whose poll
// limit the program told there is no look at the clock to make: the program does nothing but
// read the status until the limit.
void LineTiming::answer_ahead(std::uint8_t lsr) {
    const std::uint32_t told = wait_.reads_told();
    const auto to_look = static_cast<std::uint32_t>(reads_per_clock_look - 1 - unclocked_reads_);
    answered_ = std::min(told != 0 ? told : to_look, wait_.reads_paid_for());
    ahead_ = {answered_, lsr};
}

void LineTiming::settle() {
    const std::uint32_t used = answered_ - ahead_.reads;
    ahead_.reads = answered_ = 0;
    wait_.pay(used);
    unclocked_reads_ = static_cast<int>(std::min<std::uint32_t>(
        static_cast<std::uint32_t>(unclocked_reads_) + used, reads_per_clock_look));
}

bool LineTiming::sending(Nanoseconds at, Nanoseconds character) {
    wait_.sent(at, character);
    reply_.sent();
    return held_since_ && at - *held_since_ >= character;
}

std::optional<Nanoseconds> LineTiming::sent(Nanoseconds at, Nanoseconds character) {
    if (held_since_) return std::nullopt;
    held_since_ = at;
    return at + character;
}

// A line opened again (an adapter plugged back, a server reconnected) may be another kind of
// line: whether it is paced is seen anew.
void LineTiming::expect_reply(std::uint32_t bytes, int opens, Nanoseconds character,
                              Nanoseconds pause) {
    settle();
    if (opens != reply_opens_) {
        reply_ = ReplyGather{};
        reply_opens_ = opens;
    }
    reply_.expect(bytes, character, pause);
}

}  // namespace pc

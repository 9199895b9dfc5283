#include "platform/line/line_timing.hpp"

#include <algorithm>

#include "platform/line/character_time.hpp"
#include "platform/line/receive_buffer.hpp"

namespace pc {
namespace {

bool holding(LineIo& io) {
    return (io.status() & LSR_THRE) == 0;
}

}  // namespace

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
        reach(io);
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
    reach(io);
    const Nanoseconds start = io.now();  // after a connection the access waited for
    if (io.status() == all_ready) return;
    io.idle();
    deliver(io);
    if (io.can_sleep()) {
        if (const auto until = reply_.hold_until(start, wait_.until_limit())) {
            const LineIo::Woken woken = io.sleep(*until);
            last_access_ = woken.at;
            reply_.held(woken.at, woken.waiting);
            wait_.blocked(start, woken.at, woken.waiting != 0);
            return;
        }
        if (const auto until = reply_.reply_due(start, wait_.wire_free(), wait_.until_limit())) {
            const LineIo::Woken woken = io.sleep(*until);
            last_access_ = woken.at;
            reply_.slept_through(woken.at, woken.waiting, wait_.wire_free());
            wait_.blocked(start, woken.at, woken.waiting != 0);
            return;
        }
    }
    const std::uint8_t before = io.status();
    const LineIo::Woken woken = io.block(wait_.slice_end(start));
    last_access_ = woken.at;  // busy with the line until then: no pause
    const bool came = woken.line_event && (io.status() & ~before) != 0;
    wait_.blocked(start, woken.at, came);
    if (came && (before & LSR_DR) == 0) gather_rest(io, woken);
}

// A reply's first byte on a paced line: held back until the rest is due (reply_gather.hpp).
void LineTiming::gather_rest(LineIo& io, const LineIo::Woken& first) {
    if (const auto until = reply_.rest_due(first.at, first.waiting, wait_.limit_told())) {
        reply_.gathering(first.at, first.waiting, wait_.wire_free());
        last_access_ = io.sleep(*until).at;
    }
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

// An access that opens the line.
Nanoseconds LineTiming::reach(LineIo& io) {
    const Nanoseconds at = io.reach(io.now());
    access(io, at);
    return at;
}

// After a pause the receive rule keeps only the newest byte of what the line still holds.
void LineTiming::access(LineIo& io, Nanoseconds at) {
    if (last_access_ && is_pause(at - *last_access_, io.params())) io.drain(at);
    last_access_ = at;
}

std::uint8_t LineTiming::receive(LineIo& io) {
    settle();
    const Nanoseconds at = reach(io);
    wait_.wait_starts(at, character_time(io.params()), holding(io));
    deliver(io);
    const LineIo::Taken taken = io.take(at);
    if (taken.fresh) took(at, taken.waiting);
    return taken.byte;
}

// Bytes written back to back leave together: when the program waits, or when it writes a byte
// time after the first of them.
void LineTiming::transmit(LineIo& io, std::uint8_t byte) {
    settle();
    const Nanoseconds at = reach(io);
    const Nanoseconds character = character_time(io.params());
    wait_.sent(at, character);
    reply_.over();
    if (held_since_ && at - *held_since_ >= character) deliver(io);
    io.send(byte, at);
    if (!held_since_) {
        held_since_ = at;
        io.deliver_at(at + character);  // a program that stops using the port before it waits
    }
    wait_.wait_starts(at, character, holding(io));
}

void LineTiming::configure(LineIo& io, const LineParams& params) {
    const Nanoseconds at = io.now();
    settle();
    deliver(io);
    reply_.over();  // a reply under way was at the old settings
    io.configure(params, at);
    access(io, at);
}

void LineTiming::set_modem_lines(LineIo& io, bool dtr, bool rts) {
    const Nanoseconds at = io.now();
    settle();
    deliver(io);
    io.set_modem_lines(dtr, rts, at);
    access(io, at);
}

// A line opened again (an adapter plugged back, a server reconnected) may be another kind of
// line: whether it is paced is seen anew.
void LineTiming::expect_reply(LineIo& io, std::uint32_t bytes) {
    settle();
    if (io.opens() != reply_opens_) {
        reply_ = ReplyGather{};
        reply_opens_ = io.opens();
    }
    reply_.expect(bytes, character_time(io.params()), pause_limit(io.params()));
}

}  // namespace pc

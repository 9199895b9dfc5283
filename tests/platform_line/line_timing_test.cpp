// A line's whole timing on a fake line and a fake clock: a program writes a request and polls
// for its reply as the tools do, the reply's bytes come at given moments, and time passes only
// while the line blocks or sleeps. Each case is one way a status read can end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/line/line_timing.hpp"

namespace {

using pc::LineTiming;
using pc::Nanoseconds;

constexpr Nanoseconds us = 1'000;
constexpr Nanoseconds ms = 1'000'000;
constexpr Nanoseconds character_9600 = 10 * pc::nanoseconds_per_second / 9600;
constexpr Nanoseconds pause_9600 = 10 * ms;

// The far end: bytes come at their moments; a block ends as one comes, a sleep finds what came.
struct FakeIo final : pc::LineIo {
    Nanoseconds clock = 0;
    std::vector<Nanoseconds> arrivals;  // in order
    std::size_t in = 0;                 // bytes received so far
    std::size_t read = 0;               // bytes the program took, or the receive rule dropped
    Nanoseconds holding_until = 0;      // the line takes no byte until then (THRE clear)
    std::vector<Nanoseconds> noise;     // line events that bring nothing (a Telnet command)
    std::optional<Nanoseconds> key;     // a key typed then ends a block or sleep
    bool keyed = false;                 // and a block or sleep ended at it
    std::size_t unsent = 0;             // bytes written that have not left
    bool unheard = false;  // a block never hears a byte come, nor the line take what it holds;
                           // only a look finds them (a drain)
    std::optional<pc::LineParams> settings;  // 9600 bps, 10 bits a byte: never set
    int opened = 1;
    int reaches = 0, delivers = 0, blocks = 0, sleeps = 0, drains = 0;
    std::vector<Nanoseconds> due;  // when deliver_held was asked to run

    std::size_t arrived_by(Nanoseconds at) const {
        return static_cast<std::size_t>(std::count_if(arrivals.begin(), arrivals.end(),
                                                      [&](Nanoseconds a) { return a <= at; }));
    }
    // The first thing a block hears after now, until `until`: a byte, the line taking what it
    // holds, a line event that brings nothing, or a key.
    std::optional<Nanoseconds> heard(Nanoseconds until) const {
        std::vector<Nanoseconds> events(noise);
        if (!unheard && in < arrivals.size()) events.push_back(arrivals[in]);
        if (!unheard && holding_until > clock) events.push_back(holding_until);
        if (key && !keyed) events.push_back(*key);
        std::optional<Nanoseconds> first;
        for (const Nanoseconds e : events) {
            if (e > clock && e <= until && (!first || e < *first)) first = e;
        }
        return first;
    }
    Nanoseconds now() override { return clock; }
    Nanoseconds reach(Nanoseconds at) override {
        ++reaches;
        if (unheard) in = arrived_by(at);
        return at;
    }
    const std::optional<pc::LineParams>& params() const override { return settings; }
    int opens() const override { return opened; }
    std::uint8_t status() override {
        return static_cast<std::uint8_t>((in > read ? pc::LSR_DR : 0) |
                                         (clock < holding_until ? 0 : pc::LSR_THRE | pc::LSR_TEMT));
    }
    void drain(Nanoseconds /*at*/) override {
        ++drains;
        in = std::max(in, arrived_by(clock));
        if (in > read + 1) read = in - 1;
    }
    Taken take(Nanoseconds /*at*/) override {
        if (in == read) return {};
        ++read;
        return {.fresh = true, .waiting = in - read};
    }
    void send(std::uint8_t /*byte*/, Nanoseconds /*at*/) override { ++unsent; }
    void deliver() override {
        if (unsent != 0) ++delivers;
        unsent = 0;
    }
    void deliver_at(Nanoseconds at) override { due.push_back(at); }
    void configure(const pc::LineParams& params, Nanoseconds /*at*/) override { settings = params; }
    void set_modem_lines(bool /*dtr*/, bool /*rts*/, Nanoseconds /*at*/) override {}
    void let_go() override {}
    void idle() override {}
    bool can_sleep() override { return in == read; }
    Woken block(Nanoseconds until) override {
        ++blocks;
        const std::optional<Nanoseconds> event = heard(until);
        clock = std::max(clock, event.value_or(until));
        keyed = key && clock == *key;
        if (!unheard) in = arrived_by(clock);
        return {.at = clock, .line_event = event && !keyed, .waiting = in - read};
    }
    Woken sleep(Nanoseconds until) override {
        ++sleeps;
        clock = std::max(clock, key && !keyed && *key > clock && *key < until ? *key : until);
        keyed = key && clock == *key;
        in = arrived_by(clock);
        return {.at = clock, .waiting = in - read};
    }
};

// A program on the line, through a register core that answers status reads ahead.
struct Program {
    FakeIo io;
    LineTiming timing{io};
    int calls = 0;  // status reads that reached the timing

    std::uint8_t status_read() {
        pc::StatusShortcut& ahead = *timing.shortcut();
        if (ahead.reads != 0) {
            --ahead.reads;
            return ahead.lsr;
        }
        ++calls;
        return timing.status_read(io);
    }
    void write(std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) timing.transmit(io, 0);
    }
    void take() { timing.receive(io); }
    // The tools' wait for a status bit; told: the poll limit is told first. A key ends it (Esc).
    bool wait_for(std::uint8_t bit, std::uint32_t limit, bool told) {
        if (told) timing.expect_status_reads(limit);
        for (std::uint32_t polls = 0; polls < limit; ++polls) {
            if ((status_read() & bit) != 0) return true;
            if (io.keyed) return false;
        }
        return false;
    }
};

TEST(LineTiming, EveryWayAStatusReadEnds) {
    struct Case {
        std::string_view what;
        std::size_t request;  // bytes written first
        std::vector<Nanoseconds> reply;
        std::size_t wanted;            // bytes the program waits for, one wait each
        std::uint32_t told_reply = 0;  // the reply length the program tells (0: none)
        bool told_limit = true;
        std::uint32_t limit = 30'000;
        Nanoseconds earliest, latest;  // when the last wait ended
        int most_calls;                // status reads that reached the timing
        int most_blocks;
        bool sleeps = false;   // the reply's rest was slept through
        bool unheard = false;  // only a look at the line finds a byte (FakeIo::unheard)
        std::uint8_t awaited = pc::LSR_DR;  // the status bit each wait is for
        Nanoseconds holding_until = 0;      // the line holds the request until then
        std::vector<Nanoseconds> noise = {};
        std::optional<Nanoseconds> key = {};
    };
    constexpr Nanoseconds left = 7 * character_9600;  // when a request has gone
    std::vector<Nanoseconds> paced;
    for (int i = 1; i <= 12; ++i) paced.push_back(left + i * character_9600);
    const std::vector<Case> cases = {
        {.what = "a silent line, limit told: the time-out ends on time, one block, two calls",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .earliest = 60 * ms,
         .latest = 60 * ms + 4 * us,
         .most_calls = 2,
         .most_blocks = 1},
        {.what = "a silent line, limit not told: slices, and a look at the clock every 64 reads",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .told_limit = false,
         .earliest = 60 * ms,
         .latest = 64 * ms,
         .most_calls = 30'000 / 64 + 30,
         .most_blocks = 20},
        {.what = "a long time-out told: a block every 100 ms",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .limit = 500'000,
         .earliest = 1000 * ms,
         .latest = 1000 * ms + 4 * us,
         .most_calls = 11,
         .most_blocks = 10},
        {.what = "a paced reply: each byte wakes the wait as it comes",
         .request = 7,
         .reply = paced,
         .wanted = 12,
         .earliest = paced.back(),
         .latest = paced.back(),
         .most_calls = 40,
         .most_blocks = 13},
        {.what = "a paced reply told: its rest is slept through, the last byte still ends it",
         .request = 7,
         .reply = paced,
         .wanted = 12,
         .told_reply = 12,
         .earliest = paced.back(),
         .latest = paced.back(),
         .most_calls = 20,
         .most_blocks = 4,
         .sleeps = true},
        {.what = "a told reply that stops short: the wait after its last byte times out",
         .request = 7,
         .reply = {paced[0], paced[1]},
         .wanted = 12,
         .told_reply = 12,
         .earliest = paced[1] + 60 * ms,
         .latest = paced[1] + 60 * ms + 7 * ms,
         .most_calls = 20,
         .most_blocks = 6,
         .sleeps = true},
        {.what = "a byte already there: answered at once, nothing blocks",
         .request = 0,
         .reply = {0},
         .wanted = 1,
         .earliest = 0,
         .latest = 0,
         .most_calls = 1,
         .most_blocks = 0},
        {.what = "a byte that only a look finds: the look before the first block finds it",
         .request = 7,
         .reply = {0},
         .wanted = 1,
         .earliest = 0,
         .latest = 0,
         .most_calls = 2,
         .most_blocks = 0,
         .unheard = true},
        {.what = "not told, a byte that only a look finds: the next look at the clock finds it",
         .request = 7,
         .reply = {1 * ms},
         .wanted = 1,
         .told_limit = false,
         .earliest = 1 * ms,
         .latest = 8 * character_9600 + ms / 2,
         .most_calls = 4,
         .most_blocks = 1,
         .unheard = true},
        {.what = "a line that holds the request: the wait for THRE ends as the line takes it",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .earliest = 3 * ms,
         .latest = 3 * ms,
         .most_calls = 4,
         .most_blocks = 2,
         .awaited = pc::LSR_THRE,
         .holding_until = 3 * ms},
        {.what = "a line that holds the request and takes it unheard: looked at after a slice",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .earliest = ms / 2,
         .latest = 1 * ms,
         .most_calls = 3,
         .most_blocks = 1,
         .unheard = true,
         .awaited = pc::LSR_THRE,
         .holding_until = ms / 2},
        {.what = "wake-ups that bring nothing new: the time-out still ends on time",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .earliest = 60 * ms,
         .latest = 60 * ms + 4 * us,
         .most_calls = 4,
         .most_blocks = 3,
         .noise = {5 * ms, 20 * ms}},
        {.what = "a key ending a block: the wait ends with it",
         .request = 7,
         .reply = {},
         .wanted = 1,
         .earliest = 20 * ms,
         .latest = 20 * ms,
         .most_calls = 2,
         .most_blocks = 1,
         .key = 20 * ms},
        {.what = "a key in a reply's sleep: the wait ends with it",
         .request = 7,
         .reply = paced,
         .wanted = 12,
         .told_reply = 12,
         .earliest = paced[4],
         .latest = paced[4],
         .most_calls = 20,
         .most_blocks = 4,
         .sleeps = true,
         .key = paced[4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program p;
        p.io.arrivals = c.reply;
        p.io.unheard = c.unheard;
        p.io.in = c.unheard ? 0 : p.io.arrived_by(0);
        p.io.holding_until = c.holding_until;
        p.io.noise = c.noise;
        p.io.key = c.key;
        p.write(c.request);
        if (c.told_reply != 0) p.timing.expect_reply(p.io, c.told_reply);
        std::size_t taken = 0;
        while (taken < c.wanted && p.wait_for(c.awaited, c.limit, c.told_limit)) {
            if (c.awaited == pc::LSR_DR) p.take();
            ++taken;
        }
        const std::size_t comes = c.awaited != pc::LSR_DR ? c.wanted
                                  : c.key                 ? p.io.arrived_by(*c.key)
                                                          : c.reply.size();
        EXPECT_EQ(taken, std::min(c.wanted, comes));
        EXPECT_GE(p.io.clock, c.earliest);
        EXPECT_LE(p.io.clock, c.latest);
        EXPECT_LE(p.calls, c.most_calls);
        EXPECT_LE(p.io.blocks, c.most_blocks);
        EXPECT_EQ(p.io.sleeps > 0, c.sleeps);
        EXPECT_EQ(p.io.delivers, c.request != 0 ? 1 : 0) << "the request left in one write";
        if (c.told_limit && !c.key && c.awaited == pc::LSR_DR) {
            EXPECT_EQ(p.timing.shortcut()->reads, 0U) << "no read answered ahead is left over";
        }
        EXPECT_EQ(p.io.drains, 0) << "the program never paused";
    }
}

// The bytes of a request leave together at the program's first status read that is no first
// look, or when a byte is written a byte time after the first of them.
TEST(LineTiming, HeldBytesLeaveWhenTheProgramWaits) {
    Program p;
    p.write(7);
    EXPECT_EQ(p.io.delivers, 0) << "held back while the program writes";
    ASSERT_EQ(p.status_read() & pc::LSR_THRE, pc::LSR_THRE) << "the first look finds room";
    EXPECT_EQ(p.io.delivers, 0);
    p.status_read();
    EXPECT_EQ(p.io.delivers, 1) << "gone once it waits";
    EXPECT_FALSE(p.timing.holding_bytes());

    p.io.clock = 5 * ms;
    p.write(1);
    EXPECT_EQ(p.io.due, (std::vector<Nanoseconds>{character_9600, 5 * ms + character_9600}))
        << "a run begun is due to leave a byte time after its first byte";
    p.write(1);
    EXPECT_EQ(p.io.delivers, 1);
    EXPECT_EQ(p.io.due.size(), 2U) << "joins the run under way";
    p.io.clock += character_9600;
    p.write(1);
    EXPECT_EQ(p.io.delivers, 2) << "a byte time later, the run leaves first";
    EXPECT_EQ(p.io.unsent, 1U);
    p.timing.deliver_held(p.io);
    EXPECT_EQ(p.io.delivers, 3) << "as it does when its time is due";
    EXPECT_FALSE(p.timing.holding_bytes());
}

// The receive rule: an access after a pause (more than pause_9600 since the last access or
// wait) drains the line, and only the newest byte is left; a gap of the pause limit itself
// leaves the bytes in order. (Waits and polling make no pause: EveryWayAStatusReadEnds.)
TEST(LineTiming, AnAccessAfterAPauseKeepsTheNewestByte) {
    for (const Nanoseconds gap : {pause_9600, pause_9600 + 1}) {
        SCOPED_TRACE(gap);
        Program p;
        p.io.arrivals = {0, 0, 0};
        p.io.unheard = true;
        p.write(1);
        ASSERT_EQ(p.io.in, 3U) << "the write's access found them";
        p.io.arrivals.push_back(gap / 2);
        p.io.clock += gap;
        p.take();
        const bool paused = gap > pause_9600;
        EXPECT_EQ(p.io.drains, paused ? 1 : 0);
        EXPECT_EQ(p.io.in - p.io.read, paused ? 0U : 3U) << "the bytes left behind it";
    }
}

// Reads answered ahead are paid when the program next touches the line, as one by one: a wait
// the program leaves early (a key) pays for the reads it made, no more.
TEST(LineTiming, ReadsAnsweredAheadAreSettledAtTheNextAccess) {
    Program p;
    p.write(7);
    p.timing.expect_status_reads(30'000);
    while (p.calls < 3) p.status_read();  // the first look, the first block
    const Nanoseconds bank = p.timing.scheduler().bank();
    ASSERT_GT(p.timing.shortcut()->reads, 10U);
    for (int i = 0; i < 10; ++i) p.status_read();
    EXPECT_EQ(p.calls, 3) << "answered ahead";
    p.timing.settle();
    EXPECT_EQ(p.timing.shortcut()->reads, 0U);
    EXPECT_EQ(p.timing.scheduler().bank(), bank - 10 * pc::WaitScheduler::read_cost);
}

// Without a told limit the line is looked at every 64 empty reads, so that a program that
// paused between its reads is told from one that polls.
TEST(LineTiming, AnUntoldWaitLooksAtTheClockEvery64Reads) {
    Program p;
    p.write(1);
    p.wait_for(pc::LSR_DR, 30'000, false);
    const int looks = p.io.reaches - p.io.blocks;
    EXPECT_GE(looks, 30'000 / pc::reads_per_clock_look - 30);
    Program told;
    told.write(1);
    told.wait_for(pc::LSR_DR, 30'000, true);
    EXPECT_LE(told.io.reaches - told.io.blocks, 1) << "a told wait makes none";
}

// The line opened again may be another kind of line: the replies on a line that outran a
// sleep is taken as it comes, until a new open, when they are slept through again.
TEST(LineTiming, ALineOpenedAgainIsJudgedAnew) {
    Program p;
    const auto reply = [&](int opens, bool flooded) {
        p.write(7);
        p.io.opened = opens;
        p.timing.expect_reply(p.io, 12);
        const Nanoseconds first = p.io.clock + 8 * character_9600;
        p.io.arrivals.assign(p.io.read, 0);
        for (int i = 0; i < 12; ++i) {
            p.io.arrivals.push_back(flooded && i > 0 ? first + 1 * us : first + i * character_9600);
        }
        const int sleeps = p.io.sleeps;
        while (p.wait_for(pc::LSR_DR, 30'000, true)) p.take();
        return p.io.sleeps > sleeps;
    };
    ASSERT_TRUE(reply(1, true)) << "slept through, and found outrunning the rate";
    EXPECT_FALSE(reply(1, false)) << "no longer gathered";
    EXPECT_TRUE(reply(2, false)) << "opened again: gathered again";
}

// On a line that has kept its rate, a reply's first byte is held back until the rest is due:
// the program takes it whole after two blocks; once the time to a reply's first byte is known,
// after one sleep. The poll counts stay the line's: a reply that stops short times out as long
// after its last byte as the limit says.
TEST(LineTiming, APacedLineHandsTheReplyOnWholeAndKeepsItsTimeOuts) {
    Program p;
    const auto reply = [&](std::size_t bytes, Nanoseconds answer = 0) {
        p.write(7);
        p.timing.expect_reply(p.io, 12);
        const Nanoseconds first = p.io.clock + 8 * character_9600 + answer;
        p.io.arrivals.assign(p.io.read, 0);
        for (std::size_t i = 0; i < bytes; ++i) {
            p.io.arrivals.push_back(first + static_cast<Nanoseconds>(i) * character_9600);
        }
        const int blocks = p.io.blocks + p.io.sleeps;
        std::size_t taken = 0;
        while (taken < 12 && p.wait_for(pc::LSR_DR, 30'000, true)) {
            p.take();
            ++taken;
        }
        EXPECT_EQ(taken, bytes);
        return p.io.blocks + p.io.sleeps - blocks;
    };
    EXPECT_GE(reply(12), 3) << "the first two replies are slept through as they come";
    EXPECT_GE(reply(12), 3);
    const Nanoseconds start = p.io.clock;
    EXPECT_EQ(reply(12), 2) << "the first byte, then the rest";
    EXPECT_EQ(p.io.clock, p.io.arrivals.back()) << "ends as its last byte comes";
    EXPECT_LT(p.io.clock - start, 20 * character_9600 + 1 * ms);
    EXPECT_EQ(reply(12), 1) << "the time to its first byte known: one sleep";
    EXPECT_EQ(p.io.clock, p.io.arrivals.back());
    reply(5);
    const Nanoseconds last = p.io.arrivals.back();
    EXPECT_GE(p.io.clock, last + 60 * ms) << "a reply that stops short";
    EXPECT_LE(p.io.clock, last + 60 * ms + 4 * us);

    EXPECT_EQ(reply(12), 2) << "its first byte heard again";
    EXPECT_GE(reply(12, 3 * ms), 2) << "a later answer: what the sleep found, then the rest";
    EXPECT_EQ(p.io.clock, p.io.arrivals.back());
    EXPECT_EQ(reply(12, 3 * ms), 2) << "an answer that takes longer is heard";
    EXPECT_EQ(reply(12, 3 * ms), 2) << "and heard again, not slept through";
    EXPECT_EQ(p.io.clock, p.io.arrivals.back());
}

}  // namespace

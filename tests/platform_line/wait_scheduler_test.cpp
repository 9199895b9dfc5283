// The wait scheduler on a fake clock: a program polls a line as the tools do, the line's bytes
// come at given moments, and time passes only while a status read blocks.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/line/wait_scheduler.hpp"

namespace {

using pc::Nanoseconds;
using pc::WaitScheduler;

constexpr Nanoseconds ms = 1'000'000;
constexpr Nanoseconds character_9600 = 10 * pc::nanoseconds_per_second / 9600;
constexpr Nanoseconds never = -1;

// One wait for a byte, as a status read would drive the scheduler: first look, then the bank,
// and when the bank is empty a block on the line until the slice ends or the byte comes.
struct FakeLine {
    WaitScheduler scheduler{0};
    Nanoseconds clock = 0;
    Nanoseconds oversleep = 0;  // each block ends this much late: the host ran the program late

    struct Wait {
        bool taken = false;
        Nanoseconds ended = 0;
        int blocks = 0;
        std::uint32_t reads = 0;
    };

    // told: the program tells its poll limit first, as the tools' status loop does.
    Wait wait(std::uint32_t limit, Nanoseconds arrival, bool told = false) {
        Wait w;
        if (told) scheduler.expect_status_reads(limit);
        for (; w.reads < limit; ++w.reads) {
            if (arrival != never && clock >= arrival) {
                w.taken = true;
                break;
            }
            if (scheduler.first_look()) continue;
            if (scheduler.must_block()) {
                ++w.blocks;
                const Nanoseconds start = clock;
                const Nanoseconds end = scheduler.slice_end(start);
                const bool came = arrival != never && arrival <= end;
                clock = came ? std::max(arrival, start) : end + oversleep;
                scheduler.blocked(start, clock, came);
                if (came) continue;  // the status read sees the byte
            }
            scheduler.pay();
        }
        w.ended = clock;
        if (w.taken) scheduler.wait_starts(clock, character_9600, false);
        return w;
    }

    void write(std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            scheduler.sent(clock, character_9600);
            scheduler.wait_starts(clock, character_9600, false);
        }
    }
};

TEST(WaitScheduler, AWaitEndsOnTimeWithFewWakeUps) {
    struct Case {
        std::string_view what;
        std::uint32_t limit;
        Nanoseconds arrival;  // after the request's last byte was written at 0
        Nanoseconds oversleep;
        bool taken;
        Nanoseconds earliest;  // the wait's end
        Nanoseconds latest;
        int most_blocks;
        bool told = false;  // the program told its poll limit
    };
    constexpr Nanoseconds us = 1'000;
    const std::vector<Case> cases = {
        {.what = "silence: a 30,000-read wait ends within 4 ms of 60 ms",
         .limit = 30'000,
         .arrival = never,
         .oversleep = 0,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 64 * ms,
         .most_blocks = 20},
        {.what = "a long time-out: a 500,000-read wait ends within a 32nd of 1 s",
         .limit = 500'000,
         .arrival = never,
         .oversleep = 0,
         .taken = false,
         .earliest = 1000 * ms,
         .latest = 1000 * ms + 1000 * ms / 32,
         .most_blocks = 110},
        {.what = "a byte ends the wait as it comes",
         .limit = 30'000,
         .arrival = 10 * ms,
         .oversleep = 0,
         .taken = true,
         .earliest = 10 * ms,
         .latest = 10 * ms,
         .most_blocks = 5},
        {.what = "a byte just inside the poll limit is taken",
         .limit = 30'000,
         .arrival = 59 * ms,
         .oversleep = 0,
         .taken = true,
         .earliest = 59 * ms,
         .latest = 59 * ms,
         .most_blocks = 20},
        {.what = "a byte after the poll limit comes too late",
         .limit = 30'000,
         .arrival = 70 * ms,
         .oversleep = 0,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 64 * ms,
         .most_blocks = 20},
        {.what = "a preempted program: the time it was held up counts for the wait",
         .limit = 30'000,
         .arrival = never,
         .oversleep = 20 * ms,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 60 * ms + 20 * ms + 4 * ms,
         .most_blocks = 4},
        {.what = "told: a silent 30,000-read wait ends at 60 ms after two blocks",
         .limit = 30'000,
         .arrival = never,
         .oversleep = 0,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 60 * ms + 4 * us,
         .most_blocks = 2,
         .told = true},
        {.what = "told: a 500,000-read wait ends at 1 s, a block every 100 ms",
         .limit = 500'000,
         .arrival = never,
         .oversleep = 0,
         .taken = false,
         .earliest = 1000 * ms,
         .latest = 1000 * ms + 4 * us,
         .most_blocks = 11,
         .told = true},
        {.what = "told: a byte still ends the wait as it comes",
         .limit = 30'000,
         .arrival = 10 * ms,
         .oversleep = 0,
         .taken = true,
         .earliest = 10 * ms,
         .latest = 10 * ms,
         .most_blocks = 2,
         .told = true},
        {.what = "told: a byte after the poll limit comes too late",
         .limit = 30'000,
         .arrival = 70 * ms,
         .oversleep = 0,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 60 * ms + 4 * us,
         .most_blocks = 2,
         .told = true},
        {.what = "told: a limit shorter than the first slice ends the slice with it",
         .limit = 500,
         .arrival = never,
         .oversleep = 0,
         .taken = false,
         .earliest = 1 * ms,
         .latest = 1 * ms + 4 * us,
         .most_blocks = 1,
         .told = true},
        {.what = "told, and preempted: the wait ends once its reads are paid for",
         .limit = 30'000,
         .arrival = never,
         .oversleep = 20 * ms,
         .taken = false,
         .earliest = 60 * ms,
         .latest = 60 * ms + 2 * 20 * ms,
         .most_blocks = 2,
         .told = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLine line;
        line.oversleep = c.oversleep;
        line.write(1);
        const FakeLine::Wait w = line.wait(c.limit, c.arrival, c.told);
        EXPECT_EQ(w.taken, c.taken);
        EXPECT_GE(w.ended, c.earliest);
        EXPECT_LE(w.ended, c.latest);
        EXPECT_LE(w.blocks, c.most_blocks);
        EXPECT_GE(w.blocks, 1);
    }
}

// A request of 7 bytes, then a 12-byte reply paced at 9600 bps from the moment the request
// has left: each byte is taken as it comes, with one wake-up for it, and none times out.
TEST(WaitScheduler, AReplyUnderWayCostsOneWakeUpPerByte) {
    FakeLine line;
    line.write(7);
    Nanoseconds arrival = 7 * character_9600;
    for (int byte = 0; byte < 12; ++byte) {
        arrival += character_9600;
        SCOPED_TRACE(byte);
        const FakeLine::Wait w = line.wait(30'000, arrival);
        ASSERT_TRUE(w.taken);
        EXPECT_EQ(w.ended, arrival);
        EXPECT_EQ(w.blocks, 1);
    }
}

// The time a wait spent blocked belongs to that wait: once its byte came, the next wait does
// not spin through what is left, and still lasts its whole poll limit.
TEST(WaitScheduler, AWaitThatEndedEarlyLeavesNothingToTheNext) {
    FakeLine line;
    line.write(1);
    ASSERT_TRUE(line.wait(30'000, 30 * ms).taken);
    EXPECT_LE(line.scheduler.bank(), 0);
    const Nanoseconds start = line.clock;
    const FakeLine::Wait next = line.wait(30'000, never);
    EXPECT_FALSE(next.taken);
    EXPECT_GE(next.ended - start, 60 * ms);
    EXPECT_LE(next.ended - start, 64 * ms);
}

// Each wait pays its own status reads: a long run of exchanges whose bytes all came at once
// (a fast instrument) leaves the wait that follows nothing to pay back, so a pulled cable
// still times out in its 30,000 reads.
TEST(WaitScheduler, ExchangesBeforeDoNotLengthenATimeOut) {
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "told its limit" : "not told");
        FakeLine line;
        for (int exchange = 0; exchange < 10'000; ++exchange) {
            line.write(7);
            ASSERT_TRUE(line.wait(30'000, line.clock, told).taken);
            ASSERT_TRUE(line.wait(30'000, line.clock + character_9600, told).taken);
        }
        line.write(7);
        const Nanoseconds start = line.clock;
        const FakeLine::Wait silent = line.wait(30'000, never, told);
        EXPECT_FALSE(silent.taken);
        EXPECT_GE(silent.ended - start, 60 * ms);
        EXPECT_LE(silent.ended - start, 64 * ms);
    }
}

// A told limit holds for its wait only: after the next byte in or out the slices follow the
// line again, and a wait that is not told ends as before.
TEST(WaitScheduler, AToldLimitEndsWithItsWait) {
    FakeLine line;
    line.write(1);
    ASSERT_TRUE(line.wait(30'000, 10 * ms, true).taken);
    const Nanoseconds start = line.clock;
    const FakeLine::Wait next = line.wait(30'000, never);
    EXPECT_FALSE(next.taken);
    EXPECT_GE(next.ended - start, 60 * ms);
    EXPECT_LE(next.ended - start, 64 * ms);
    EXPECT_GT(next.blocks, 2) << "slices of its own, not the told wait's";
}

// A program sending a request finds room for its next byte at once: the first status read
// after a byte in or out never blocks, even with nothing in the bank.
TEST(WaitScheduler, TheFirstLookAfterAWriteNeverBlocks) {
    WaitScheduler scheduler(0);
    ASSERT_TRUE(scheduler.must_block());
    scheduler.sent(0, character_9600);
    scheduler.wait_starts(0, character_9600, false);
    EXPECT_TRUE(scheduler.first_look());
    EXPECT_FALSE(scheduler.first_look()) << "only the first";
    EXPECT_TRUE(scheduler.must_block());
    EXPECT_EQ(scheduler.bank(), -WaitScheduler::read_cost) << "paid with the next wait";
}

// After a write the first slice lasts until a reply can be in: the bytes sent have left and
// one byte more has come, a little longer; a byte the line has not taken yet is looked for
// again after 1 ms.
TEST(WaitScheduler, TheFirstSliceAfterAWriteLastsUntilAReplyCanBeIn) {
    struct Case {
        std::string_view what;
        std::size_t bytes;
        bool held;
        Nanoseconds slice;
    };
    const std::vector<Case> cases = {
        {"one byte", 1, false, 2 * character_9600 + ms / 2},
        {"a whole request", 7, false, 8 * character_9600 + ms / 2},
        {"the line took no byte yet", 1, true, ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitScheduler scheduler(0);
        for (std::size_t i = 0; i < c.bytes; ++i) scheduler.sent(0, character_9600);
        scheduler.wait_starts(0, character_9600, c.held);
        EXPECT_EQ(scheduler.slice(), c.slice);
    }
}

}  // namespace

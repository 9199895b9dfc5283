// The cable's schedule: byte times, a request's bytes arriving one byte time apart, reply bytes
// leaving one byte time apart after their delays, and a USB adapter's latency timer.
#include <gtest/gtest.h>

#include "instruments/sim/pacing.hpp"

namespace {

using sim::Nanos;

constexpr Nanos bt9600 = 1'041'666;  // 10 bits at 9600 bps
constexpr Nanos read_ns = 2000;      // one status read

TEST(SimPacing, AByteLastsItsBitsAtTheRate) {
    EXPECT_EQ(sim::byte_time({9600, 8, 'N', 1}), bt9600);
    EXPECT_EQ(sim::byte_time({19200, 8, 'N', 1}), 520'833);
    EXPECT_EQ(sim::byte_time({300, 8, 'N', 1}), 33'333'333);
    EXPECT_EQ(sim::byte_time({1100, 7, 'E', 2}), 10'000'000);  // 11 bits
    EXPECT_EQ(sim::byte_time({0, 8, 'N', 1}), 0);
}

TEST(SimPacing, UnpacedBytesPassAtOnceInOrder) {
    sim::Schedule s;
    EXPECT_EQ(s.arrival(100), 100);
    EXPECT_EQ(s.arrival(100), 100);
    EXPECT_EQ(s.departure(100, 0), 100);
    EXPECT_EQ(s.departure(100, 5), 100 + 5 * read_ns);  // counted from the byte ahead
    EXPECT_EQ(s.departure(50, 0), 100 + 5 * read_ns);   // never ahead of an earlier byte
}

TEST(SimPacing, ARequestArrivesOneByteTimeApartEachWhenItsLastBitIsIn) {
    sim::Schedule s;
    s.set_byte_time(bt9600);
    for (Nanos i = 1; i <= 7; ++i) EXPECT_EQ(s.arrival(0), i * bt9600);
    // A byte written long after the others lasts one byte time from when it was written.
    EXPECT_EQ(s.arrival(100 * bt9600), 101 * bt9600);
}

TEST(SimPacing, AReplyLeavesAfterItsDelayThenOneByteTimeApart) {
    sim::Schedule s;
    s.set_byte_time(bt9600);
    Nanos event = 7 * bt9600;
    // Each byte is in at the tool's end one byte time after it started leaving.
    EXPECT_EQ(s.departure(event, 0), event + bt9600);
    EXPECT_EQ(s.departure(event, 0), event + 2 * bt9600);
    EXPECT_EQ(s.departure(event, 0), event + 3 * bt9600);
    // A delay shorter than a byte time changes nothing; a longer one counts from the byte ahead.
    EXPECT_EQ(s.departure(event, 100), event + 4 * bt9600);
    EXPECT_EQ(s.departure(event, 5000), event + 3 * bt9600 + 5000 * read_ns + bt9600);
    // The next reply's first byte, answering a later byte, waits for its own event.
    Nanos later = 100 * bt9600;
    EXPECT_EQ(s.departure(later, 50), later + 50 * read_ns + bt9600);
    s.clear();
    EXPECT_EQ(s.departure(10, 0), 10 + bt9600);
}

TEST(SimPacing, AnEchoIsInWithTheByteItself) {
    sim::Schedule s;
    s.set_byte_time(bt9600);
    const Nanos written = 5 * bt9600;
    const Nanos in = s.arrival(written);
    EXPECT_EQ(s.echo(in), written + bt9600) << "a CI-V bus adds no byte time of its own";
    EXPECT_EQ(s.departure(in, 0), in + bt9600) << "a reply byte starts once the echo is in";
}

TEST(SimPacing, TheLatencyTimerReleasesBytesAtItsTicks) {
    constexpr Nanos ms = sim::nanos_per_ms;
    const Nanos epoch = 5 * ms;
    struct Case {
        Nanos due, latency, released;
    };
    const Case cases[] = {
        {5 * ms + 1, 16 * ms, 21 * ms},  {21 * ms, 16 * ms, 21 * ms},
        {21 * ms + 1, 16 * ms, 37 * ms}, {7 * ms, 0, 7 * ms},
        {5 * ms, 16 * ms, 5 * ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::released(c.due, c.latency, epoch), c.released) << c.due;
}

}  // namespace

// Taking a reply in together, on a fake clock: the reply's bytes come at given moments, and a
// wait that finds nothing received either sleeps as the gathering says or wakes as the next
// byte comes, as the device line does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/line/reply_gather.hpp"

namespace {

using pc::Nanoseconds;
using pc::ReplyGather;

constexpr Nanoseconds us = 1'000;
constexpr Nanoseconds ms = 1'000'000;
constexpr Nanoseconds tracel20_limit = 60 * ms;  // 30,000 status reads
constexpr Nanoseconds long_limit = 1'000 * ms;   // 500,000 (MARDOCK, RIVDL_20)

constexpr Nanoseconds character(std::uint32_t bps) {
    return 10 * pc::nanoseconds_per_second / bps;
}

// The receive rule's pause: two byte times, 10 ms at least.
constexpr Nanoseconds pause(Nanoseconds line_character) {
    return std::max(2 * line_character, 10 * ms);
}

// `count` bytes from `first` on, one every `gap`.
std::vector<Nanoseconds> paced(std::size_t count, Nanoseconds gap, Nanoseconds first = 0) {
    std::vector<Nanoseconds> at(count);
    for (std::size_t i = 0; i < count; ++i) at[i] = first + static_cast<Nanoseconds>(i) * gap;
    return at;
}

struct Taken {
    int wakes = 0;                // the first byte's included
    Nanoseconds latest = 0;       // the longest a byte waited before the program had it
    Nanoseconds last_waited = 0;  // how long the last byte waited
    Nanoseconds longest_gap = 0;  // between two reads of the program
};

// The program reads the reply byte by byte; `oversleep`: each sleep ends this much late;
// `first_late`: the wake-up for the first byte came this much after it.
Taken take_reply(ReplyGather& gather, const std::vector<Nanoseconds>& arrivals,
                 std::uint32_t expected, Nanoseconds line_character, Nanoseconds limit,
                 Nanoseconds oversleep = 0, Nanoseconds first_late = 0) {
    gather.expect(expected, line_character, pause(line_character));
    Taken t;
    Nanoseconds now = arrivals.front() + first_late;
    const auto in_by = [&](Nanoseconds moment) {
        return static_cast<std::size_t>(std::count_if(arrivals.begin(), arrivals.end(),
                                                      [&](Nanoseconds a) { return a <= moment; }));
    };
    std::size_t received = in_by(now);
    Nanoseconds last_read = now;
    t.wakes = 1;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        while (i >= received) {
            ++t.wakes;
            if (const auto until = gather.hold_until(now, limit)) {
                now = std::max(now, *until + oversleep);
                received = in_by(now);
                gather.held(now, received - i);
            } else {
                now = std::max(now, arrivals[i]);
                received = in_by(now);
            }
        }
        t.latest = std::max(t.latest, now - arrivals[i]);
        if (i > 0) t.longest_gap = std::max(t.longest_gap, now - last_read);
        last_read = now;
        gather.taken(now, received - i - 1);
    }
    t.last_waited = now - arrivals.back();
    return t;
}

TEST(ReplyGather, APacedReplyTakesAFewWakeUpsAndEndsWhenItsLastByteComes) {
    struct Case {
        std::string_view name;
        std::size_t bytes;
        std::uint32_t bps;
        Nanoseconds gap;  // between two bytes on the line
        Nanoseconds limit;
        Nanoseconds oversleep;
        int most_wakes;
    };
    constexpr Nanoseconds c9600 = character(9600);
    const Case cases[] = {
        {"TRACEL20's frequency reply", 12, 9600, c9600, tracel20_limit, 0, 4},
        {"its count reply", 10, 9600, c9600, tracel20_limit, 0, 4},
        {"a line 2 % slower than its rate", 12, 9600, c9600 * 102 / 100, tracel20_limit, 0, 5},
        {"sleeps that end 200 us late", 12, 9600, c9600, tracel20_limit, 200 * us, 5},
        {"RIVDL_20's time reply at 19,200", 24, 19200, character(19200), long_limit, 0, 5},
        {"115,200 bps, sleeps 200 us late", 24, 115200, character(115200), tracel20_limit, 200 * us,
         13},
        {"300 bps: a sleep would be a pause", 12, 300, character(300), long_limit, 0, 12},
        {"a reply written whole at once", 12, 9600, 0, tracel20_limit, 0, 1},
    };
    for (const Case& c : cases) {
        ReplyGather gather;
        const Taken t =
            take_reply(gather, paced(c.bytes, c.gap), static_cast<std::uint32_t>(c.bytes),
                       character(c.bps), c.limit, c.oversleep);
        EXPECT_EQ(t.last_waited, 0) << c.name << ": the reply ends when it would have";
        EXPECT_LE(t.wakes, c.most_wakes) << c.name;
        EXPECT_LE(t.latest, c.limit / ReplyGather::share_of_limit) << c.name;
        EXPECT_LT(t.longest_gap, pause(character(c.bps))) << c.name << ": a sleep is no pause";
        EXPECT_TRUE(gather.paced()) << c.name;
    }
}

// A reply the program did not say it expects, or one byte long, is taken as it comes.
TEST(ReplyGather, WithoutALengthEveryByteWakesTheWaitAsItComes) {
    for (const std::uint32_t expected : {0U, 1U}) {
        ReplyGather gather;
        const Taken t = take_reply(gather, paced(12, character(9600)), expected, character(9600),
                                   tracel20_limit);
        EXPECT_EQ(t.wakes, 12) << expected;
        EXPECT_EQ(t.latest, 0) << expected;
    }
    ReplyGather gather;
    const Taken t =
        take_reply(gather, paced(12, character(9600)), 12, character(9600), /*limit=*/0);
    EXPECT_EQ(t.latest, 0) << "a program that did not tell its poll limit";
}

// A reply that stops short (a refusal, a pulled cable): what came waited a tenth of the poll
// limit at most, so the time-out that follows is that much late at most.
TEST(ReplyGather, AReplyThatStopsShortWaitsATenthOfThePollLimitAtMost) {
    for (const std::size_t came : {2, 5, 6, 11}) {
        ReplyGather gather;
        const Taken t =
            take_reply(gather, paced(came, character(9600)), 12, character(9600), tracel20_limit);
        EXPECT_LE(t.latest, tracel20_limit / ReplyGather::share_of_limit) << came << " of 12";
        EXPECT_TRUE(gather.paced()) << came << " of 12";
    }
}

// A pseudo-terminal that another program fills at will brings a reply's rest long before its
// time: seen at the first reply, and the replies after it are taken as they come.
TEST(ReplyGather, ALineFasterThanItsRateIsSeenAndNotGatheredAgain) {
    std::vector<Nanoseconds> burst(12, 1 * ms);
    burst.front() = 0;
    ReplyGather gather;
    const Taken first = take_reply(gather, burst, 12, character(9600), tracel20_limit);
    EXPECT_FALSE(gather.paced());
    EXPECT_LE(first.latest, tracel20_limit / ReplyGather::share_of_limit);
    for (Nanoseconds& at : burst) at += 100 * ms;
    const Taken next = take_reply(gather, burst, 12, character(9600), tracel20_limit);
    EXPECT_EQ(next.latest, 0);
    EXPECT_EQ(next.wakes, 2);

    // A first byte read late, with others behind it, is no burst: the rest are still due.
    ReplyGather late;
    const Taken t = take_reply(late, paced(12, character(9600)), 12, character(9600),
                               tracel20_limit, 0, character(9600) * 7 / 2);
    EXPECT_TRUE(late.paced());
    EXPECT_EQ(t.last_waited, 0);

    // At 115,200 bps a wake-up a millisecond late is eleven byte times, which the tty may still
    // hold unread when the first is taken: what the sleep then finds is no flood.
    const Nanoseconds fast_line = character(115200);
    ReplyGather at_115200;
    at_115200.expect(24, fast_line, pause(fast_line));
    at_115200.taken(1 * ms, 0);
    const auto until = at_115200.hold_until(1 * ms, tracel20_limit);
    ASSERT_TRUE(until.has_value());
    const auto arrived = static_cast<std::size_t>(*until / fast_line) + 1;  // the first came at 0
    at_115200.held(*until, std::min<std::size_t>(arrived, 24) - 1);
    EXPECT_TRUE(at_115200.paced()) << "a first byte read a millisecond late";
}

// A line a little faster than its rate outruns the sleep: twice in a row, and it is given up.
TEST(ReplyGather, ALineThatOutrunsTheSleepTwiceInARowIsGivenUp) {
    const Nanoseconds fast = character(9600) * 100 / 115;
    ReplyGather gather;
    for (int reply = 0; reply < 2; ++reply) {
        EXPECT_TRUE(gather.paced()) << reply;
        const Taken t = take_reply(gather, paced(12, fast, reply * 100 * ms), 12, character(9600),
                                   tracel20_limit);
        EXPECT_LE(t.last_waited, ReplyGather::least_margin) << reply;
    }
    EXPECT_FALSE(gather.paced());
    const Taken t =
        take_reply(gather, paced(12, fast, 200 * ms), 12, character(9600), tracel20_limit);
    EXPECT_EQ(t.last_waited, 0);
    EXPECT_EQ(t.wakes, 12);

    // Not in a row: a paced reply between two that outran the sleep.
    ReplyGather mixed;
    take_reply(mixed, paced(12, fast), 12, character(9600), tracel20_limit);
    take_reply(mixed, paced(12, character(9600), 100 * ms), 12, character(9600), tracel20_limit);
    take_reply(mixed, paced(12, fast, 200 * ms), 12, character(9600), tracel20_limit);
    EXPECT_TRUE(mixed.paced());
}

// A byte sent ends the reply: what the program said before holds no more.
TEST(ReplyGather, ARequestSentEndsTheReply) {
    ReplyGather gather;
    gather.expect(12, character(9600), pause(character(9600)));
    gather.taken(0, 0);
    ASSERT_TRUE(gather.hold_until(0, tracel20_limit).has_value());
    gather.over();
    EXPECT_FALSE(gather.hold_until(0, tracel20_limit).has_value());
    gather.taken(5 * ms, 0);
    EXPECT_FALSE(gather.hold_until(5 * ms, tracel20_limit).has_value()) << "an echo, say";
}

// Once replies in a row came at the rate, the next ones' first byte is held back until the
// rest is due, and the program takes the whole reply in a row: every look_every-th reply is
// slept through as before, so that a line that stops keeping its rate is seen.
TEST(ReplyGather, APacedLineHoldsTheFirstByteBackUntilTheWholeReplyIsIn) {
    const Nanoseconds c = character(9600);
    ReplyGather gather;
    int gathered = 0;
    int looked = 0;
    for (int reply = 0; reply < 2 * ReplyGather::look_every; ++reply) {
        const Nanoseconds first = reply * 100 * ms;
        gather.expect(12, c, pause(c));
        if (const auto until = gather.rest_due(first, 1, tracel20_limit)) {
            EXPECT_GE(reply, ReplyGather::run_to_gather) << "two replies at the rate first";
            EXPECT_EQ(*until, first + 11 * c) << reply << ": the last byte's moment";
            gather.gathering(first, 1, first - character(9600));
            for (std::size_t waiting = 12; waiting-- > 0;) gather.taken(*until, waiting);
            ++gathered;
            continue;
        }
        ++looked;
        const Taken t = take_reply(gather, paced(12, c, first), 12, c, tracel20_limit);
        EXPECT_EQ(t.last_waited, 0) << reply;
    }
    EXPECT_EQ(looked, ReplyGather::run_to_gather + 1) << "and every look_every-th";
    EXPECT_EQ(gathered, 2 * ReplyGather::look_every - looked);

    // Not held back: a reply whole with its first byte, one whose rest outlasts the poll limit,
    // a reply of one byte, and after a sleep that the reply outran.
    gather.expect(12, c, pause(c));
    EXPECT_FALSE(gather.rest_due(0, 12, tracel20_limit).has_value()) << "whole at once";
    gather.expect(12, character(300), pause(character(300)));
    EXPECT_FALSE(gather.rest_due(0, 1, tracel20_limit).has_value()) << "12 bytes at 300 bps";
    gather.expect(1, c, pause(c));
    EXPECT_FALSE(gather.rest_due(0, 1, tracel20_limit).has_value()) << "one byte";
    ReplyGather outrun;
    for (int reply = 0; reply < ReplyGather::run_to_gather; ++reply) {
        take_reply(outrun, paced(12, c, reply * 100 * ms), 12, c, tracel20_limit);
    }
    take_reply(outrun, paced(12, c * 100 / 115, 300 * ms), 12, c, tracel20_limit);
    outrun.expect(12, c, pause(c));
    EXPECT_FALSE(outrun.rest_due(400 * ms, 1, tracel20_limit).has_value()) << "outran";
}

// A held-back reply that stops short: the wait for its missing byte is credited with the time
// since its last byte came, so that the time-out ends when it would have; a whole reply that
// came with its first byte (a late wake-up) counts them from a byte time apart.
TEST(ReplyGather, AHeldBackReplyThatStopsShortIsCreditedWithTheTimeSinceItsLastByte) {
    const Nanoseconds c = character(9600);
    ReplyGather gather;
    for (int reply = 0; reply < ReplyGather::run_to_gather; ++reply) {
        take_reply(gather, paced(12, c, reply * 100 * ms), 12, c, tracel20_limit);
    }
    const Nanoseconds first = 300 * ms;
    gather.expect(12, c, pause(c));
    const auto until = gather.rest_due(first, 3, tracel20_limit);
    ASSERT_TRUE(until.has_value());
    EXPECT_EQ(*until, first + 9 * c) << "three in already";
    gather.gathering(first, 3, first - 3 * c);
    for (std::size_t waiting = 5; waiting-- > 0;) gather.taken(*until, waiting);
    EXPECT_EQ(gather.credit(*until), *until - (first + 2 * c)) << "5 came: the last at 4 - 2";
    ReplyGather fresh;
    fresh.expect(12, c, pause(c));
    fresh.taken(0, 0);
    EXPECT_EQ(fresh.credit(5 * ms), 0) << "taken as it came: nothing to credit";
}

}  // namespace

// The timer table: each step once, at its time, by whatever wait runs the table then; a wait
// blocks until the next step and no longer; no request is ever lost, and one more step than
// the table has room for fails loudly where assertions are on.
#include "platform/due_steps.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr pc::Nanoseconds ms = pc::nanoseconds_per_millisecond;

std::string ran;

template <char name>
void step() {
    ran += name;
}

pc::DueSteps* again_table = nullptr;
pc::Nanoseconds again_at = 0;

// A step that asks to run again, as a look that finds its burst still under way would.
void asks_again() {
    ran += 'r';
    again_table->at(asks_again, again_at);
}

TEST(DueSteps, EachStepRunsOnceAtItsTimeAndTheWaitIsToTheNext) {
    ran.clear();
    pc::DueSteps table;
    EXPECT_EQ(table.run(0), -1) << "nothing to wait for";
    table.at(step<'a'>, 10 * ms);
    table.at(step<'b'>, 25 * ms + 1);
    table.at(step<'a'>, 20 * ms);  // given again: its time moves, it stays one step
    EXPECT_EQ(table.size(), 2U);
    struct Case {
        pc::Nanoseconds now;
        int wait_ms;  // rounded up: a wait never ends before the step is due
        std::string ran;
    };
    const Case cases[] = {
        {0, 20, ""},       {10 * ms, 10, ""},       {20 * ms - 1, 1, ""}, {20 * ms, 6, "a"},
        {25 * ms, 1, "a"}, {25 * ms + 1, -1, "ab"}, {90 * ms, -1, "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.run(c.now), c.wait_ms) << c.now;
        EXPECT_EQ(ran, c.ran) << c.now;
    }
}

TEST(DueSteps, ACancelledStepDoesNotRunAndItsPlaceServesAnother) {
    ran.clear();
    pc::DueSteps table;
    for (pc::DueSteps::Step s : {step<'a'>, step<'b'>, step<'c'>, step<'d'>}) table.at(s, 5 * ms);
    table.cancel(step<'b'>);
    table.at(step<'e'>, 5 * ms);  // a full table again, not one over
    EXPECT_EQ(table.size(), 4U);
    EXPECT_EQ(table.run(5 * ms), -1);
    EXPECT_EQ(ran.size(), 4U);
    EXPECT_EQ(ran.find('b'), std::string::npos) << ran;
}

// The wait after the run includes the step that asked again: a wait told "none left" would
// block until a key, and the step would never run.
TEST(DueSteps, AStepThatAsksAgainIsWaitedFor) {
    ran.clear();
    pc::DueSteps table;
    again_table = &table;
    again_at = 30 * ms;
    table.at(asks_again, 10 * ms);
    EXPECT_EQ(table.run(10 * ms), 20);
    EXPECT_EQ(ran, "r");
    again_at = 5 * ms;  // asked for a time already past: the wait does not block at all
    EXPECT_EQ(table.run(30 * ms), 0);
    EXPECT_EQ(ran, "rr");
    table.cancel(asks_again);
    EXPECT_EQ(table.run(30 * ms), -1);
}

#ifdef NDEBUG
constexpr bool checked_build = false;
#else
constexpr bool checked_build = true;
#endif

void over_the_room(pc::DueSteps& table) {
    for (pc::DueSteps::Step s : {step<'a'>, step<'b'>, step<'c'>, step<'d'>, step<'e'>}) {
        table.at(s, 5 * ms);
    }
}

// A step more than the room is a programming error: it ends a checked build at once, telling
// why; a release build keeps it all the same.
TEST(DueStepsDeathTest, AStepMoreThanTheRoomIsNeverLostUnseen) {
    static_assert(pc::DueSteps::room == 4);
    if (checked_build) {
        pc::DueSteps table;
        EXPECT_DEATH(over_the_room(table), "timer table full");
        return;
    }
    ran.clear();
    pc::DueSteps table;
    over_the_room(table);
    EXPECT_EQ(table.size(), 5U);
    EXPECT_EQ(table.run(5 * ms), -1);
    EXPECT_EQ(ran, "abcde");
}

}  // namespace

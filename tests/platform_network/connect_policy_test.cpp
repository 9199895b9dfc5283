// When a network far end connects and how long the program waits for it, on a clock of the
// test's own.
#include <gtest/gtest.h>

#include "platform/network/connect_policy.hpp"

namespace {

constexpr pc::Nanoseconds ms = 1'000'000;

// A try that starts at `at` and is still under way.
void start(pc::ConnectPolicy& policy, pc::Nanoseconds at) {
    ASSERT_TRUE(policy.may_try(at));
    policy.tried(true);
}

TEST(ConnectPolicy, TheProgramsConnectionIsWaitedForUntilTheServerAnswersOrTheConnectOnARawSocket) {
    for (const bool answer_awaited : {true, false}) {
        pc::ConnectPolicy policy(answer_awaited);
        start(policy, 0);
        EXPECT_TRUE(policy.waiting());
        EXPECT_FALSE(policy.wait_over(100 * ms));
        policy.connected(100 * ms);
        EXPECT_FALSE(policy.wait_over(101 * ms));
        EXPECT_EQ(policy.waiting(), answer_awaited) << "open, nothing heard yet";
        policy.answered();
        EXPECT_FALSE(policy.wait_over(150 * ms));
        EXPECT_FALSE(policy.waiting());
    }
}

TEST(ConnectPolicy, AtTheWaitsLimitAConnectUnderWayFailsAndAServerThatSaidNothingIsUsed) {
    pc::ConnectPolicy connecting(true);
    start(connecting, 10 * ms);
    EXPECT_TRUE(connecting.may_try(2000 * ms));  // a later look at the same try
    connecting.tried(true);
    EXPECT_FALSE(connecting.wait_over(10 * ms + pc::wait_limit - 1)) << "from its first try";
    EXPECT_TRUE(connecting.waiting());
    EXPECT_TRUE(connecting.wait_over(10 * ms + pc::wait_limit)) << "fails as timed out";
    EXPECT_FALSE(connecting.waiting());

    pc::ConnectPolicy silent(true);
    start(silent, 0);
    silent.connected(1 * ms);
    EXPECT_FALSE(silent.wait_over(pc::wait_limit)) << "open: nothing to fail";
    EXPECT_FALSE(silent.waiting());
    EXPECT_TRUE(silent.open());
}

// A failed try and a connection the server ends within the second both wait retry_interval,
// and the tries after them are the program's attempts, not waited for; a connection that
// proved good and drops is a pulled cable, connected again at once and waited for.
TEST(ConnectPolicy, ARefusalWaitsTheRetryIntervalAGoodConnectionLostConnectsAtOnce) {
    struct Case {
        const char* what;
        bool good;  // up past proven_after before it ends
        bool connected;
    };
    const Case cases[] = {
        {"a failed try", false, false},
        {"ended within the second", false, true},
        {"lost after proving good", true, true},
    };
    for (const Case& c : cases) {
        pc::ConnectPolicy policy(true);
        start(policy, 0);
        pc::Nanoseconds ended = 100 * ms;
        if (c.connected) {
            policy.connected(ended);
            policy.answered();
            policy.wait_over(ended);
            EXPECT_FALSE(policy.proves(ended + pc::proven_after - 1)) << c.what;
            if (c.good) {
                ended += pc::proven_after;
                EXPECT_TRUE(policy.proves(ended)) << c.what;
                EXPECT_FALSE(policy.proves(ended + 1)) << c.what << ": proves once";
            }
            policy.lost(ended + 1);
        } else {
            policy.failed(ended + 1);
        }
        EXPECT_FALSE(policy.open()) << c.what;
        EXPECT_EQ(policy.may_try(ended + 2), c.good) << c.what;
        EXPECT_EQ(policy.may_try(ended + 1 + pc::retry_interval - 1), c.good) << c.what;
        ASSERT_TRUE(policy.may_try(ended + 1 + pc::retry_interval)) << c.what;
        policy.tried(true);
        EXPECT_EQ(policy.waiting(), c.good) << c.what;
    }
}

TEST(ConnectPolicy, APortLetGoConnectsAgainAtOnceForTheProgramsUse) {
    pc::ConnectPolicy policy(true);
    start(policy, 0);
    policy.failed(10 * ms);
    ASSERT_TRUE(policy.may_try(600 * ms));
    policy.tried(false);
    policy.connected(600 * ms);
    policy.let_go();
    EXPECT_FALSE(policy.open());
    start(policy, 601 * ms);
    EXPECT_TRUE(policy.waiting()) << "the first since the port was taken again";
}

}  // namespace

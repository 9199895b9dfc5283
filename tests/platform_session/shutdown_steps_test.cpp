// The orderly end runs every step given, each once, the last given first: the files close
// before the screen is restored, and no step is dropped however many there are.
#include "platform/shutdown_steps.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ran;

template <char name>
void step() {
    ran += name;
}

TEST(ShutdownSteps, EveryStepRunsOnceTheLastGivenFirst) {
    ran.clear();
    for (void (*s)() : {step<'a'>, step<'b'>, step<'c'>, step<'d'>, step<'e'>, step<'f'>, step<'g'>,
                        step<'h'>, step<'i'>, step<'j'>, step<'a'>, step<'c'>}) {
        pc::at_shutdown(s);
    }
    pc::run_shutdown();
    EXPECT_EQ(ran, "jihgfedcba");
    pc::run_shutdown();
    EXPECT_EQ(ran, "jihgfedcba") << "the steps ran once";
}

}  // namespace

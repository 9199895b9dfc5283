// The memory number of a download: its two request bytes and its decimal carry.
#include <gtest/gtest.h>

#include <cstdint>

#include "serial/memory_number.hpp"

namespace {

constexpr std::uint8_t packed(int two_digits) {
    return static_cast<std::uint8_t>(two_digits / 10 * 16 + two_digits % 10);
}

// From 0000 through every carry to 9999 (memory 1234 as 12 34), then round to 0000 again.
TEST(MemoryNumber, CountsInDecimalMostSignificantPairFirstAndWrapsAfter9999) {
    halvern::MemoryNumber m;
    for (int n = 0; n <= 9999; ++n) {
        ASSERT_EQ(m.high_byte(), packed(n / 100)) << "memory " << n;
        ASSERT_EQ(m.low_byte(), packed(n % 100)) << "memory " << n;
        ASSERT_EQ(m.is_zero(), n == 0) << "memory " << n;
        ASSERT_EQ(m.advance(), n != 9999) << "memory " << n;
    }
    EXPECT_TRUE(m.is_zero());
    EXPECT_EQ(m.high_byte(), 0x00);
    EXPECT_EQ(m.low_byte(), 0x00);
}

}  // namespace

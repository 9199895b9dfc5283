// The identification exchange: the request's bytes and the replies its layout takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "serial/identification.hpp"
#include "settings/settings.hpp"

namespace {

// Checks both directions of the identification exchange: the bytes set_identification() writes
// into the shared command buffer, and the verdict of reply_matches() on bytes placed in the shared
// response buffer. Both depend on the global address, so each test sets it first. In the request
// the address is the third byte, 0xFD closes the frame and 0xFF marks its end; the 0x11 after that
// is the earlier fill, showing that the next byte is left alone.
TEST(Identification, RequestIsSevenBytesToTheAddressWithTheEndMarker) {
    halvern::address = 0xB7;
    halvern::command.fill(0x11);
    halvern::set_identification();
    const std::array<std::uint8_t, 9> expected{0xFE, 0xFE, 0xB7, 0xE0, 0x7F,
                                               0x09, 0xFD, 0xFF, 0x11};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), halvern::command.begin()));
}

// The number in angle brackets is how many packed digit bytes follow the identity text. With the
// six bytes before the text and the closing 0xFD, two_digits covers 6 + 3 + 2 + 1 = 12 positions
// and three_digits 13.
constexpr auto two_digits = halvern::identification_reply<2>("TRL");
constexpr auto three_digits = halvern::identification_reply<3>("MDK");

struct ReplyCase {
    const char* what;
    // A span does not own its positions, so a layout must outlive the registered cases; the two
    // above are at namespace scope.
    std::span<const halvern::Position> layout;
    std::vector<std::uint8_t> reply;
    bool taken;
};

void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.what;
}

class IdentificationReply : public testing::TestWithParam<ReplyCase> {};

TEST_P(IdentificationReply, IsTakenOnlyWhenEveryPositionFits) {
    const ReplyCase& c = GetParam();
    halvern::address = 0xB0;
    // Clearing first keeps the tail of an earlier, longer reply from completing a shorter one.
    halvern::response.fill(0);
    std::copy(c.reply.begin(), c.reply.end(), halvern::response.begin());
    EXPECT_EQ(halvern::reply_matches(c.layout), c.taken);
}

// Each refused reply departs from an accepted one in a single respect. In 0x1A the low half is no
// decimal digit; in the short reply 0xFD stands at index 11, where a third digit byte is due. The
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentificationReply,
    testing::Values(ReplyCase{"TwoDigitBytes",
                              two_digits,
                              {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'T', 'R', 'L', 0x12, 0x34, 0xFD},
                              true},
                    ReplyCase{
                        "ThreeDigitBytes",
                        three_digits,
                        {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'M', 'D', 'K', 0x01, 0x02, 0x03, 0xFD},
                        true},
                    ReplyCase{"OneDigitByteShort",
                              three_digits,
                              {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'M', 'D', 'K', 0x01, 0x02, 0xFD},
                              false},
                    ReplyCase{"DigitByteNotPackedDecimal",
                              two_digits,
                              {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'T', 'R', 'L', 0x1A, 0x34, 0xFD},
                              false},
                    ReplyCase{"AnotherIdentityText",
                              two_digits,
                              {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'T', 'R', 'l', 0x12, 0x34, 0xFD},
                              false},
                    ReplyCase{"FromAnotherAddress",
                              two_digits,
                              {0xFE, 0xFE, 0xE0, 0xB1, 0x7F, 0x09, 'T', 'R', 'L', 0x12, 0x34, 0xFD},
                              false},
                    ReplyCase{"AnotherRequestsReply",
                              two_digits,
                              {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x02, 'T', 'R', 'L', 0x12, 0x34, 0xFD},
                              false}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.what; });

}  // namespace

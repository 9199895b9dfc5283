// Requests into `command` and the position checks of `response`.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "serial/exchange_buffers.hpp"
#include "serial/reply_layout.hpp"
#include "serial/set_command.hpp"
#include "settings/settings.hpp"

namespace shell_test {
namespace {

using halvern::command;
using halvern::response;

TEST(SetCommand, ABinaryFrameGetsItsEndMarkerAndLeavesTheRestAsItWas) {
    // A known filler shows which bytes the call wrote: index 7 gets the marker, and index 8 must
    // still hold the filler.
    command.fill(0x11);
    const std::array<std::uint8_t, 7> frame{0xFE, 0xFE, 0xB3, 0xE0, 0x7F, 0x09, 0xFD};
    halvern::set_command(frame);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), command.begin()));
    EXPECT_EQ(command[7], 0xFF);
    EXPECT_EQ(command[8], 0x11);

    std::array<std::uint8_t, 32> full{};
    full.fill(0x22);
    halvern::set_command(full);
    EXPECT_EQ(command, full);  // no room, and no need, for the marker
}

// The six characters fill indexes 0 to 5 and the carriage return index 6. The filler left at 7
// shows that no 0xFF marker follows a text line.
TEST(SetCommand, AnAsciiLineGetsItsCarriageReturn) {
    command.fill(0x11);
    halvern::set_command(std::string_view("MR0512"));
    EXPECT_EQ(std::string(command.begin(), command.begin() + 7), "MR0512\r");
    EXPECT_EQ(command[7], 0x11);
}

// The layout covers the first seven bytes of the response. One good reply must match, then each
// kind of position is broken in turn.
TEST(ReplyMatches, EachKindOfPositionAndTheFirstMismatch) {
    halvern::address = 0xB3;
    response.fill(0);
    const std::array<std::uint8_t, 9> reply{0xFE, 0xE0, 0xB3, 0x99, '7', 'K', 0xFD, 0x00, 0x00};
    std::copy(reply.begin(), reply.end(), response.begin());
    using halvern::Position;
    const std::array<Position, 7> layout{
        halvern::is(0xFE), halvern::is(0xE0),         halvern::is_address(), halvern::packed_byte(),
        halvern::digit(),  halvern::either('N', 'K'), halvern::is(0xFD)};
    EXPECT_TRUE(halvern::reply_matches(layout));

    struct Fault {
        int index;
        std::uint8_t byte;
    };
    // The bad bytes lie next to the accepted ones: 0x9A and 0xA0 each have one half above 9, '/'
    // and ':' are the neighbours of '0' and '9', and 'k' differs from 'K' only in case.
    for (const Fault fault : {Fault{0, 0xFD}, Fault{2, 0xB4}, Fault{3, 0x9A}, Fault{3, 0xA0},
                              Fault{4, '/'}, Fault{4, ':'}, Fault{5, 'k'}, Fault{6, 0x00}}) {
        const std::uint8_t kept = response[fault.index];
        response[fault.index] = fault.byte;
        EXPECT_FALSE(halvern::reply_matches(layout)) << fault.index << " " << int{fault.byte};
        EXPECT_FALSE(halvern::position_matches(fault.index, layout[fault.index]));
        // Putting the good byte back keeps each fault the only one in the reply.
        response[fault.index] = kept;
    }
    // The response was filled with zeros, so the refusal must come from the index and not from a
    // byte's value.
    EXPECT_FALSE(halvern::position_matches(32, halvern::is(0)));  // beyond the buffer
}

}  // namespace
}  // namespace shell_test

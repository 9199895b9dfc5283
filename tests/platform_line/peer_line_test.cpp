// The in-process line counts time in status reads.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "com_fixture.hpp"

namespace {

using namespace uart_test;

constexpr std::uint32_t poll_limit = 30000;

TEST(PeerLine, AByteAfter29999EmptyReadsIsTakenAndAfter30000IsATimeOut) {
    struct Case {
        std::uint32_t after_reads;
        bool taken;
    };
    for (const Case c : {Case{0, true}, Case{29999, true}, Case{30000, false}}) {
        PeerPort port;
        port.line.send(0xFD, c.after_reads);
        EXPECT_EQ(wait_for(com1, pc::LSR_DR, poll_limit), c.taken) << c.after_reads;
        EXPECT_EQ(port.line.status_reads(), c.taken ? c.after_reads + 1 : poll_limit);
        EXPECT_EQ(port.peer.ticks, static_cast<int>(port.line.status_reads()));
    }
}

TEST(PeerLine, ADelayCountsFromTheMomentTheByteReachesTheHeadOfTheQueue) {
    PeerPort port;
    port.line.send(0x01, 10);
    port.line.send(0x02, 10);
    ASSERT_FALSE(wait_for(com1, pc::LSR_DR, 10));
    ASSERT_TRUE(wait_for(com1, pc::LSR_DR, 1));
    for (int i = 0; i < 100; ++i) pc::inportb(com1 + lsr);  // the first waits unread
    EXPECT_EQ(pc::inportb(com1), 0x01);
    EXPECT_EQ(pc::inportb(com1), 0x01) << "the second is not visible yet";
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 10));
    EXPECT_TRUE(wait_for(com1, pc::LSR_DR, 1));
    EXPECT_EQ(pc::inportb(com1), 0x02);
    EXPECT_EQ(port.line.to_pc(), (std::vector<std::uint8_t>{0x01, 0x02}));
    EXPECT_EQ(port.line.pending(), 0u);
}

// The 8250's one-byte receive rule holds on the in-process line as on the device line: after
// a pause only the newest byte that came in is left; bytes still on their way are not lost.
TEST(PeerLine, AfterAPauseOnlyTheNewestByteIsLeft) {
    constexpr pc::Nanoseconds pause = 50'000'000;
    struct Case {
        std::string_view what;
        std::size_t arriving;  // bytes the far end sends at once
        std::size_t read;      // bytes the program reads before it pauses
        pc::Nanoseconds left;  // the program's pause; 0: it keeps polling
        std::uint8_t flushed;  // what its next read of the receive buffer gets
    };
    const std::vector<Case> cases = {
        {"three stale bytes", 3, 0, pause, 3},
        {"the tail of a reply too long for the buffer", 40, 32, pause, 40},
        {"no pause: bytes are handed out in order", 3, 0, 0, 1},
        {"a gap of one byte time is no pause", 3, 0, 1'000'000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerPort port;
        program_port(com1, 12);
        for (std::size_t i = 0; i < c.arriving; ++i) {
            port.line.send(static_cast<std::uint8_t>(i + 1));
        }
        for (std::size_t i = 0; i < c.read; ++i) {
            ASSERT_TRUE(wait_for(com1, pc::LSR_DR, 1));
            pc::inportb(com1);
        }
        port.line.pause(c.left);
        EXPECT_EQ(pc::inportb(com1), c.flushed);
        EXPECT_EQ(port.line.pending(), c.flushed == c.arriving ? 0 : c.arriving - c.read - 1);
    }
}

TEST(PeerLine, ABytePausedOverIsStillOnItsWay) {
    PeerPort port;
    program_port(com1, 12);
    port.line.send(0x01, 10);
    port.line.send(0x02, 100'000);  // 200 ms after the first
    port.line.pause(50'000'000);
    EXPECT_EQ(pc::inportb(com1), 0x01);
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30'000)) << "50 ms of the 200 passed in the pause";
    EXPECT_TRUE(wait_for(com1, pc::LSR_DR, 50'000));
    EXPECT_EQ(pc::inportb(com1), 0x02);
}

// A peer that answers each byte with its complement, as soon as the PC wrote it.
struct Complementer final : pc::Peer {
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        line.send(static_cast<std::uint8_t>(~byte), 3);
    }
};

TEST(PeerLine, ThePeerAnswersThroughTheLineAndBothDirectionsAreLogged) {
    pc::reset_uarts();
    Complementer peer;
    pc::PeerBackend line(peer);
    pc::attach_line(2, &line);
    constexpr std::uint16_t com2 = 0x2F8;
    for (std::uint8_t b : {0x0F, 0x33}) {
        ASSERT_TRUE(wait_for(com2, pc::LSR_THRE, 1)) << "transmit is always ready";
        pc::outportb(com2, b);
        ASSERT_TRUE(wait_for(com2, pc::LSR_DR, 4));
        pc::inportb(com2);
    }
    EXPECT_EQ(line.from_pc(), (std::vector<std::uint8_t>{0x0F, 0x33}));
    EXPECT_EQ(line.to_pc(), (std::vector<std::uint8_t>{0xF0, 0xCC}));
    EXPECT_EQ(line.status_reads(), 2u + 4u + 4u);
    pc::reset_uarts();
}

}  // namespace

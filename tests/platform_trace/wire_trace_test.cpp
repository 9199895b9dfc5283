// The trace file's lines: bursts, pauses, direction changes, the layout of a line. The clock is
// the test's, so a pause is a number, not a wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/line/wire_trace.hpp"

namespace {

using pc::Direction;

// The trace clock counts nanoseconds, so this is one millisecond.
constexpr std::int64_t ms = 1'000'000;
// Shared by all tests here and moved only by hand; each trace has to start by setting it back to
// 0.
std::int64_t clock_now = 0;
std::int64_t test_clock() {
    return clock_now;
}

// What a trace writes while `steps` runs on it, the clock starting at 0.
std::string trace_of(const std::function<void(pc::WireTrace&)>& steps) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = ::open_memstream(&buffer, &size);
    clock_now = 0;
    {
        // The last line is still open when the steps return, and destroying the trace writes it.
        // Buffer and size are therefore read only after this scope; the memory is then ours to
        // free.
        pc::WireTrace trace(file, test_clock);
        steps(trace);
    }
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The clock moves on after each byte, the last one included: three bytes 10 ms apart leave it 30
// ms later. With `apart` at 0 the whole list falls on one instant.
void bytes(pc::WireTrace& trace, int com, Direction d, std::initializer_list<std::uint8_t> list,
           std::int64_t apart = 0) {
    for (const std::uint8_t b : list) {
        trace.byte(com, d, b);
        clock_now += apart;
    }
}

pc::LineParams speed(std::uint32_t bps) {
    pc::LineParams p;
    p.bits_per_second = bps;
    return p;
}

TEST(WireTrace, ARequestAndItsReplyAreALineEachWithTimeDirectionPortHexAndText) {
    const std::string text = trace_of([](pc::WireTrace& t) {
        t.heading("TRACEL20 2026-12-01 10:00:00");
        t.settings(1, speed(9600));
        // The odd 999,999 ns would round up to 12.346; the expected stamp is 12.345.
        clock_now = 12'345 * ms + 999'999;  // the time is cut to the millisecond
        bytes(t, 1, Direction::sent, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD});
        clock_now += 20 * ms;
        // Gaps of 1 ms stay below the pause limit, so the reply is one line, stamped with the time
        // of its first byte. 0x20, 0x7E and 0x7F test the edges of the text column: the first two
        // are shown as they are, the third as a dot.
        bytes(t, 1, Direction::received,
              {0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x09, 'T', 'R', 'L', 0x20, 0x7E, 0x7F, 0xFD}, ms);
    });
    EXPECT_EQ(text,
              "# TRACEL20 2026-12-01 10:00:00\n"
              "   0.000 COM1 = 9600 8N1\n"
              "  12.345 COM1 > FE FE 9E E0 7F 09 FD  |.......|\n"
              "  12.365 COM1 < FE FE E0 9E 7F 09 54 52 4C 20 7E 7F FD  |......TRL ~..|\n");
}

// All gaps in a case are equal, so three bytes give either one line or three. A gap of exactly the
// limit still continues the line: at 9600, 10 ms keeps one line and a single nanosecond more makes
// three. A port whose speed was never set has the 10 ms floor too.
TEST(WireTrace, APauseLongerThanTwoByteTimesOrTheShortestGapEndsTheLine) {
    struct Case {
        std::uint32_t bps;  // 0: never set
        std::int64_t apart;
        int lines;
    };
    // At 9600 two byte times are about 2 ms, so the 10 ms floor holds; at 1200 they are 16.7 ms.
    for (const Case c : {Case{9600, 10 * ms, 1}, Case{9600, 10 * ms + 1, 3}, Case{0, 10 * ms, 1},
                         Case{0, 11 * ms, 3}, Case{1200, 16 * ms, 1}, Case{1200, 17 * ms, 3},
                         Case{115200, 10 * ms + 1, 3}}) {
        const std::string text = trace_of([&](pc::WireTrace& t) {
            if (c.bps != 0) t.settings(2, speed(c.bps));
            bytes(t, 2, Direction::received, {0x41, 0x42, 0x43}, c.apart);
        });
        // Each burst line holds one '<'; the settings line has '=' instead, and the text ABC adds
        // none.
        const auto lines = std::count(text.begin(), text.end(), '<');
        EXPECT_EQ(lines, c.lines) << c.bps << " bps, " << c.apart << " ns apart\n" << text;
    }
}

TEST(WireTrace, EachDirectionChangeOrOtherPortEndsTheLine) {
    // An echoing bus: every byte sent comes straight back.
    const std::string text = trace_of([](pc::WireTrace& t) {
        bytes(t, 1, Direction::sent, {0xFE});
        bytes(t, 1, Direction::received, {0xFE});
        bytes(t, 1, Direction::sent, {0xFD});
        // Same direction, byte and instant as the call before, so only the port can end the line.
        bytes(t, 2, Direction::sent, {0xFD});
    });
    EXPECT_EQ(text,
              "   0.000 COM1 > FE  |.|\n"
              "   0.000 COM1 < FE  |.|\n"
              "   0.000 COM1 > FD  |.|\n"
              "   0.000 COM2 > FD  |.|\n");
}

TEST(WireTrace, ALongBurstGoesOnOnTheNextLineAfter32Bytes) {
    const std::string text = trace_of([](pc::WireTrace& t) {
        // Neither time nor direction changes, so length alone splits the 40 bytes into 32 and 8.
        // The letters start again at 'a' after 26, which puts 'f' last on the first line and 'g'
        // first on the second.
        for (int i = 0; i < 40; ++i) t.byte(3, Direction::received, 'a' + i % 26);
    });
    EXPECT_EQ(text,
              "   0.000 COM3 < 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 "
              "75 76 77 78 79 7A 61 62 63 64 65 66  |abcdefghijklmnopqrstuvwxyzabcdef|\n"
              "   0.000 COM3 < 67 68 69 6A 6B 6C 6D 6E  |ghijklmn|\n");
}

// Does not use `trace_of`, because the file has to be looked at while the trace is still alive.
TEST(WireTrace, WhileTheLineIsPolledABurstIsWrittenOnceItsPauseHasPassed) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = ::open_memstream(&buffer, &size);
    clock_now = 0;
    {
        pc::WireTrace t(file, test_clock);
        bytes(t, 1, Direction::sent, {0xFE, 0xFD});
        clock_now = 10 * ms;
        t.idle();
        // A memory stream brings `size` up to date only on a flush or close, so the check after
        // the second `idle` also shows that the line was flushed, not just formatted.
        EXPECT_EQ(size, 0u) << "the request may go on";
        clock_now = 10 * ms + 1;
        t.idle();
        EXPECT_EQ(std::string(buffer, size), "   0.000 COM1 > FE FD  |..|\n")
            << "a request that gets no answer is in the file while the program still waits";
    }
    std::free(buffer);
}

}  // namespace

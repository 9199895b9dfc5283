// A whole program under HALVERN_TRACE: KESTRINE's receiver configuration on an echoing CI-V
// bus, as the trace file shows it afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/kestrine.hpp"
#include "platform/line/wire_trace.hpp"
#include "platform_line/pty_fixture.hpp"
#include "tests/support/harness.hpp"
#include "tools/KESTRINE/profile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// With the clock held at zero every line is stamped 0.000 and no pause can split a burst, so the
// expected text does not depend on the machine's speed.
std::int64_t frozen_clock() {
    return 0;
}

// Builds one trace line as the file holds it: line('>', {0xFE}) gives "   0.000 COM1 > FE  |.|".
// Bytes from 0x20 to 0x7E show as themselves between the bars, all others as a dot.
std::string line(char direction, const Bytes& bytes) {
    std::string text = "   0.000 COM1 ";
    text += direction;
    std::string shown;
    for (const std::uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
        shown += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
    }
    return text + "  |" + shown + "|";
}

// Each byte of a request and its echo in turn; the echo of the last byte and the board's answer
// arrive as one burst.
void exchange(std::vector<std::string>& lines, const Bytes& request, const Bytes& reply) {
    for (std::size_t i = 0; i < request.size(); ++i) {
        lines.push_back(line('>', {request[i]}));
        if (i + 1 < request.size()) lines.push_back(line('<', {request[i]}));
    }
    // No byte goes out between the last echo and the answer, so the direction does not change and
    // both share a line. The request must not be empty, as back() needs an element.
    Bytes tail{request.back()};
    tail.insert(tail.end(), reply.begin(), reply.end());
    lines.push_back(line('<', tail));
}

TEST(ToolTrace, KestrinesConfigurationShowsEachByteItsEchoAndTheBoardsAnswers) {
    uart_test::TempDir dir;
    const auto trace = dir / "trace.txt";
    ::setenv("HALVERN_TRACE", trace.c_str(), 1);
    pc::use_trace_clock(frozen_clock);
    {
        // The inner scope ends the program and the board before the trace file is read.
        instruments::Kestrine board{instruments::KestrineSettings{}};
        harness::Program program(kestrine::profile, board);
        program.keys.keys(" 41").keys("6y");  // mode AM, then the exit
        ASSERT_TRUE(program.run());
    }
    pc::use_trace_clock(nullptr);
    ::unsetenv("HALVERN_TRACE");

    const Bytes ok{0xFE, 0xFE, 0xE0, 0x80, 0xFB, 0xFD};
    std::vector<std::string> expected{"   0.000 COM1 = 9600 8N1"};
    exchange(expected, {0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x09, 0xFD},
             {0xFE, 0xFE, 0xE0, 0x80, 0x7F, 0x09, 'K', 'S', 'T', 0x01, 0x00, 0xFD});
    exchange(expected, {0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x02, 0xFD}, ok);
    exchange(expected, {0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x02, 0xFD}, ok);
    // Command 05 carries the frequency as BCD, lowest pair first: 00 00 55 62 01 reads as
    // 0162550000 Hz, 162.55 MHz.
    exchange(expected, {0xFE, 0xFE, 0x80, 0xE0, 0x05, 0x00, 0x00, 0x55, 0x62, 0x01, 0xFD}, ok);

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    // Stops here on an empty file, since front() and begin() + 1 below need a first line.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("# ")) << lines.front();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
}

}  // namespace

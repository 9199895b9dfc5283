// halvern-sim tracelle: the options build the recorder they describe, and bad values are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instruments/sim/setup.hpp"
#include "tests/support/scratch_directory.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the bytes an instrument sends. The second argument of send is ignored.
struct Capture final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t) override { bytes.push_back(byte); }
    Bytes bytes;
};

// Feeds the request byte by byte and returns what was sent meanwhile. The recorder keeps its state
// between calls, so the order of questions in a test matters.
Bytes ask(instruments::Instrument& recorder, const Bytes& request) {
    Capture out;
    for (std::uint8_t byte : request) recorder.receive(byte, out);
    return out.bytes;
}

// The error text is cleared first, so what it holds afterwards comes from this call. A refused
// option gives a null pointer.
std::unique_ptr<instruments::Instrument> make(std::vector<std::string> args, std::string& error) {
    error.clear();
    return sim::make_tracelle(sim::Options(std::move(args)), error);
}

const Bytes identify{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD};
// The high pair of the memory number is fixed at 00, and low holds two decimal digits, not a
// binary number.
Bytes memory_frequency(std::uint8_t low) {
    return {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, low, 0xFD};
}
const Bytes current{0xFE, 0xFE, 0x9E, 0xE0, 0x03, 0xFD};
// Replies carry the two address bytes the other way round from requests; here FA stands where the
// command would be.
const Bytes refusal{0xFE, 0xFE, 0xE0, 0x9E, 0xFA, 0xFD};

TEST(TracelleSetup, OptionsShapeTheRecorder) {
    const test_support::ScratchDirectory dir("tracelle-setup");
    const auto table = dir / "memories.csv";
    {
        // The block closes the file before the recorder is built from it.
        std::ofstream out(table);
        out << "146520000,127\n162550000,3\n5000,1\n";
    }
    std::string error;
    auto recorder =
        make({"--memory-file=" + table.string(), "--identity=TRX", "--identity-digits=0912",
              "--refuse-at=2", "--log-sequence=151625000", "--bad-digits=frequency:1"},
             error);
    ASSERT_TRUE(recorder) << error;
    // The identity travels as three letters, and the digits 0912 as the two bytes 09 12.
    EXPECT_EQ(ask(*recorder, identify),
              (Bytes{0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x09, 'T', 'R', 'X', 0x09, 0x12, 0xFD}));
    // Six bytes precede the frequency, so index 10 is its fifth and highest pair, and 0A is no
    // pair of decimal digits. A refusal has only six bytes, and at() would throw.
    EXPECT_EQ(ask(*recorder, memory_frequency(0)).at(10), 0x0A);  // the one spoiled reply
    // The next reply is good again: 0162550000 Hz, lowest pair first, is 00 00 55 62 01.
    EXPECT_EQ(ask(*recorder, memory_frequency(1)),
              (Bytes{0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x22, 0x00, 0x00, 0x55, 0x62, 0x01, 0xFD}));
    // Memory 2 is in the table with 5000 Hz, so the refusal comes from the option and not from a
    // missing entry.
    EXPECT_EQ(ask(*recorder, memory_frequency(2)), refusal);
    EXPECT_EQ(ask(*recorder, current),
              (Bytes{0xFE, 0xFE, 0xE0, 0x9E, 0x03, 0x00, 0x50, 0x62, 0x51, 0x01, 0xFD}));
}

TEST(TracelleSetup, RefusalsForAWhileOrForGood) {
    std::string error;
    // With a number the refusal ends after that many requests; without one it lasts, as the three
    // requests below check.
    auto recorder = make({"--refuse-zero=1", "--refuse-current"}, error);
    ASSERT_TRUE(recorder) << error;
    EXPECT_EQ(ask(*recorder, memory_frequency(0)), refusal);
    EXPECT_NE(ask(*recorder, memory_frequency(0)), refusal);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(*recorder, current), refusal);
}

TEST(TracelleSetup, RefusesBadValues) {
    // Besides malformed numbers, these include values one step outside a range, such as 10001
    // memories or memory 10000, a frequency of eleven digits where ten fit, and options that clash
    // or lack a partner: --memories with --memory-file, and --log-cycle without a sequence.
    const std::vector<std::vector<std::string>> bad{
        {"--memories=10001"},
        {"--memories=-1"},
        {"--memories=12", "--memory-file=x.csv"},
        {"--memory-file=/nonexistent/table.csv"},
        {"--identity=TR"},
        {"--identity-digits=12a4"},
        {"--log-sequence=151625000,x"},
        {"--log-sequence=10000000000"},
        {"--log-cycle=3"},
        {"--log-cycle=-1", "--log-sequence=151625000"},
        {"--refuse-at=10000"},
        {"--refuse-zero=-2"},
        {"--bad-digits=volume"},
        {"--bad-digits=count:x"},
        {"--slow-reply=count"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(make(args, error)) << args[0];
        // A refusal must also say why; a null pointer alone is not enough.
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace

// The Mardock model on its own: what it answers, to whom, at which data rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instruments/mardock.hpp"
#include "instruments/mardock_table.hpp"

namespace {

using instruments::Mardock;
using instruments::MardockMemory;
using instruments::MardockReply;
using instruments::MardockSettings;
using Bytes = std::vector<std::uint8_t>;

// Keeps bytes and delays in step: delays[i] is the wait given with bytes[i].
struct Collect final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t delay) override {
        bytes.push_back(byte);
        delays.push_back(delay);
    }
    Bytes bytes;
    std::vector<std::uint32_t> delays;
};

pc::LineParams at(std::uint32_t bps) {
    return {bps, 8, 'N', 1};
}

// What the unit answers to one frame, the line running at `bps`.
Bytes answer(Mardock& unit, const Bytes& frame, std::uint32_t bps = 9600) {
    // The line is set again before each frame because the unit stays silent until it knows the
    // rate. A fresh Collect makes the result this frame's reply alone, while the unit keeps its
    // own state from one call to the next.
    unit.line_changed(at(bps));
    Collect out;
    for (std::uint8_t b : frame) unit.receive(b, out);
    return out.bytes;
}

MardockSettings with_memories(std::vector<MardockMemory> memories) {
    MardockSettings s;
    s.memories = std::move(memories);
    return s;
}

// A frame is FE FE, the receiver's address, the sender's address, the command, its data and FD.
// Here B0 is the unit and E0 the controller; replies carry the two addresses swapped.
const Bytes identify{0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x09, 0xFD};
// hi and lo are packed decimal, two digits to a byte: memory 1234 is 0x12, 0x34.
Bytes frequency_of(std::uint8_t hi, std::uint8_t lo) {
    return {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x40, hi, lo, 0xFD};
}
Bytes count_of(std::uint8_t hi, std::uint8_t lo) {
    return {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x41, hi, lo, 0xFD};
}
// The refusal, with FA where the command would stand. It names B0 as sender, so it matches units
// left at their default address.
const Bytes ng{0xFE, 0xFE, 0xE0, 0xB0, 0xFA, 0xFD};

TEST(MardockModel, IdentifiesWithItsTextAndThreeDigitBytes) {
    Mardock unit({});
    EXPECT_EQ(answer(unit, identify),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'M', 'D', 'K', 0x01, 0x04, 0x07, 0xFD}));
}

TEST(MardockModel, HearsOnlyItsRateItsAddressAndTheController) {
    MardockSettings s;
    s.address = 0xB7;
    s.bits_per_second = 2400;
    Mardock unit(s);
    const Bytes to_b7{0xFE, 0xFE, 0xB7, 0xE0, 0x7F, 0x09, 0xFD};
    struct Case {
        const char* what;
        Bytes frame;
        std::uint32_t bps;
        bool answered;
    };
    // Each unanswered case differs from the answered one in a single point, so the silence can be
    // put down to that point.
    const Case cases[] = {
        {"its address at its rate", to_b7, 2400, true},
        {"its address at 9600", to_b7, 9600, false},
        {"its address at 4800", to_b7, 4800, false},
        {"another address", {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x09, 0xFD}, 2400, false},
        {"another source", {0xFE, 0xFE, 0xB7, 0xE1, 0x7F, 0x09, 0xFD}, 2400, false},
        {"no preamble", {0xFE, 0xB7, 0xE0, 0x7F, 0x09, 0xFD}, 2400, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!answer(unit, c.frame, c.bps).empty(), c.answered) << c.what;
    }
    // Fed by hand, because answer would set the line first and hide the state under test.
    Mardock untouched(s);  // the PC has not set the line up yet
    Collect out;
    for (std::uint8_t b : to_b7) untouched.receive(b, out);
    EXPECT_TRUE(out.bytes.empty());
}

TEST(MardockModel, SendsFrequencyLeastSignificantFirstAndCountMostSignificantFirst) {
    // The ten digits 0146520000 pair up as 01 46 52 00 00 and go out last pair first, as 00 00 52
    // 46 01. The six count digits 000127 go out in reading order, as 00 01 27.
    Mardock unit(with_memories({{146'520'000, 127}, {1'234'567'890, 912'345}}));
    EXPECT_EQ(answer(unit, frequency_of(0x00, 0x00)),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x40, 0x00, 0x00, 0x52, 0x46, 0x01, 0xFD}));
    EXPECT_EQ(answer(unit, count_of(0x00, 0x00)),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x41, 0x00, 0x01, 0x27, 0xFD}));
    EXPECT_EQ(answer(unit, frequency_of(0x00, 0x01)),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x40, 0x90, 0x78, 0x56, 0x34, 0x12, 0xFD}));
    EXPECT_EQ(answer(unit, count_of(0x00, 0x01)),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x41, 0x91, 0x23, 0x45, 0xFD}));
    // Past the end of the table the memories are empty.
    EXPECT_EQ(answer(unit, count_of(0x99, 0x99)),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x41, 0x00, 0x00, 0x00, 0xFD}));
}

TEST(MardockModel, MemoryNumbersAreDecimal) {
    // 1235 entries make 1234 the last index. Read as plain binary, 0x1234 would be 4660, past the
    // table, and the count would come back as zero.
    std::vector<MardockMemory> table(1235);
    table[1234] = {1'000'000, 5};
    Mardock unit(with_memories(table));
    // In a count reply the three digit bytes stand at 6, 7 and 8, so index 8 holds the two lowest
    // digits.
    EXPECT_EQ(answer(unit, count_of(0x12, 0x34))[8], 0x05);
    EXPECT_EQ(answer(unit, count_of(0x12, 0x3A)), ng);  // not a memory number
}

TEST(MardockModel, RefusesWhatItDoesNotKnow) {
    Mardock unit({});
    // An unknown sub-command, an unknown command and a memory number one byte short are all
    // answered with a refusal, not with silence.
    EXPECT_EQ(answer(unit, {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x22, 0x00, 0x00, 0xFD}), ng);
    EXPECT_EQ(answer(unit, {0xFE, 0xFE, 0xB0, 0xE0, 0x03, 0xFD}), ng);
    EXPECT_EQ(answer(unit, {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x40, 0x00, 0xFD}), ng);
}

TEST(MardockModel, RefusesAChosenMemoryOrOneRequestOfMemoryZero) {
    MardockSettings s = with_memories(instruments::generated_memories(10));
    // refuse_at covers both the frequency and the count of its memory, while refuse_zero covers
    // one kind of request. The last two checks show that the other kind, and the neighbouring
    // memory 0004, are still answered.
    s.refuse_at = 5;
    s.refuse_zero = MardockReply::count;
    Mardock unit(s);
    EXPECT_EQ(answer(unit, frequency_of(0x00, 0x05)), ng);
    EXPECT_EQ(answer(unit, count_of(0x00, 0x05)), ng);
    EXPECT_EQ(answer(unit, count_of(0x00, 0x00)), ng);
    EXPECT_NE(answer(unit, frequency_of(0x00, 0x00)), ng);
    EXPECT_NE(answer(unit, count_of(0x00, 0x04)), ng);
}

TEST(MardockModel, IdentityFaults) {
    MardockSettings s;
    s.identity = "MDX";
    // The digit bytes are cut from the end: 01 04 remain, 07 goes, and FD moves up one place.
    s.identity_digit_bytes = 2;
    Mardock unit(s);
    EXPECT_EQ(answer(unit, identify),
              (Bytes{0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'M', 'D', 'X', 0x01, 0x04, 0xFD}));
}

TEST(MardockModel, BadDigitsFromAMemoryForSomeReplies) {
    MardockSettings s = with_memories(instruments::generated_memories(10));
    s.bad_digits[static_cast<int>(MardockReply::frequency)] = {true, 3, 2};
    Mardock unit(s);
    auto first_digit_valid = [&](std::uint8_t memory) {
        // Index 6 is the first data byte, right after the sub-command. Each call sends a real
        // request and so can use up one of the bad replies.
        return instruments::is_packed(answer(unit, frequency_of(0x00, memory))[6]);
    };
    // The order of these calls matters. Memory 2 lies before the start and uses up nothing; the
    // two bad replies then go to the first two requests for memory 3.
    EXPECT_TRUE(first_digit_valid(2));
    EXPECT_FALSE(first_digit_valid(3));
    EXPECT_FALSE(first_digit_valid(3));
    EXPECT_TRUE(first_digit_valid(3));  // two bad replies, then good ones again
    // The fault was set for frequency replies, so the count of the same memory stays valid.
    EXPECT_TRUE(instruments::is_packed(answer(unit, count_of(0x00, 0x03))[6]));
}

TEST(MardockModel, DelaysTheFirstByteOfEachReply) {
    MardockSettings s;
    s.reply_delay = 1234;
    Mardock unit(s);
    unit.line_changed(at(9600));
    Collect out;
    for (std::uint8_t b : identify) unit.receive(b, out);
    // The identification reply is 13 bytes long. Stopping here on a mismatch protects the two
    // indexed reads below.
    ASSERT_EQ(out.delays.size(), 13u);
    EXPECT_EQ(out.delays[0], 1234u);
    EXPECT_EQ(out.delays[1], 0u);
}

TEST(MardockTable, GeneratedMemoriesAreUsedAndRepeatable) {
    const auto table = instruments::generated_memories(500, 7);
    ASSERT_EQ(table.size(), 500u);
    // The same arguments must give the same table, because tests compare files with records made
    // from it.
    EXPECT_EQ(table, instruments::generated_memories(500, 7));
    for (const MardockMemory& m : table) {
        // A count of zero marks a memory as empty and would end a download early. The upper bound
        // keeps counts within the five digits a record holds.
        EXPECT_GE(m.count, 1u);  // no empty memory inside the table
        EXPECT_LE(m.count, 99'999u);
        EXPECT_GE(m.frequency_hz, 100'000'000u);
        EXPECT_LT(m.frequency_hz, 1'000'000'000u);
    }
    // Larger requests are cut to 10,000, the numbers 0000 to 9999.
    EXPECT_EQ(instruments::generated_memories(20'000).size(), 10'000u);
}

TEST(MardockTable, ParsesFrequencyAndCountLines) {
    std::string error;
    // One input covers a comment line, a CR LF ending, a blank line, spaces around the values and
    // a last line without a newline. A count of zero is accepted.
    const auto table = instruments::parse_memories(
        "# frequency_hz,count\n146520000,127\r\n\n 1234567890 , 912345\n9999999999,0", error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(*table, (std::vector<MardockMemory>{
                          {146'520'000, 127}, {1'234'567'890, 912'345}, {9'999'999'999, 0}}));
    // A missing count, a value that is not a number, a frequency of eleven digits, a count of
    // seven and a negative count. The largest values accepted above have ten and six digits, which
    // is what the unit's five and three packed bytes can carry.
    for (const char* bad :
         {"146520000\n", "1,2\nx,3\n", "10000000000,1\n", "1,1000000\n", "1,-2\n"}) {
        // Cleared so that a message left from the previous case cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(instruments::parse_memories(bad, error)) << bad;
        EXPECT_NE(error.find("line"), std::string::npos) << bad;
    }
}

}  // namespace

// A memory's line of a frequency list, from the frequency and count bytes as the instrument
// sends them: their values as the memory request reads them, written by the memory line.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "records/memory_line.hpp"
#include "serial/memory_request.hpp"

namespace {

using Bytes5 = std::array<std::uint8_t, 5>;
using Bytes3 = std::array<std::uint8_t, 3>;

std::string record(const Bytes5& frequency, const Bytes3& count) {
    records::Text text{};
    text.fill('#');
    records::put_memory_line(text, halvern::frequency_hz(frequency), halvern::count_of(count));
    return text.data();
}

struct RecordCase {
    Bytes5 frequency;
    Bytes3 count;
    const char* expected;
};

void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.expected;
}

class MemoryRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(MemoryRecord, IsNineteenCharactersWithLeadingZeros) {
    const RecordCase& c = GetParam();
    const std::string text = record(c.frequency, c.count);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(text.size(), records::memory_line_layout.length);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MemoryRecord,
    testing::Values(
        RecordCase{{0x00, 0x00, 0x52, 0x46, 0x01}, {0x00, 0x01, 0x27}, "\"0146.520000\",00127"},
        // Reply order is least significant pair first.
        RecordCase{{0x90, 0x78, 0x56, 0x34, 0x12}, {0x00, 0x00, 0x01}, "\"1234.567890\",00001"},
        // The count's top digit is never written.
        RecordCase{{0x00, 0x00, 0x00, 0x00, 0x00}, {0x91, 0x23, 0x45}, "\"0000.000000\",12345"},
        RecordCase{{0x00, 0x00, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00}, "\"0000.000000\",00000"},
        RecordCase{{0x99, 0x99, 0x99, 0x99, 0x99}, {0x09, 0x99, 0x99}, "\"9999.999999\",99999"}));

}  // namespace

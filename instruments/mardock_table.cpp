/*
 * Produces tables of MardockMemory in two ways: drawn from a seeded generator, or read from text
 * line by line. The generator picks a band, then a channel on its raster, then a count; the parser
 * splits each line at its first comma and checks both numbers. A request above mardock_capacity is
 * cut down to it, while a text with more memories is refused.
 */
#include "instruments/mardock_table.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace instruments {

namespace {

// Bands a monitoring unit commonly fills its memories from: lowest and highest channel in hertz
// and the channel step.
struct Band {
    std::uint64_t low;
    std::uint64_t high;
    std::uint64_t step;
};
constexpr std::array<Band, 6> bands{{
    {118'000'000, 136'975'000, 25'000},  // aeronautical
    {146'000'000, 148'000'000, 12'500},  // two-metre amateur
    {150'800'000, 173'400'000, 12'500},  // VHF business and public safety
    {156'050'000, 162'025'000, 25'000},  // marine
    {450'000'000, 470'000'000, 6'250},   // UHF business
    {851'006'250, 868'993'750, 6'250},   // 800 MHz trunking
}};

// A small linear congruential generator: the same table on every platform.
class Random {
  public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next(std::uint32_t bound) {
        state_ = state_ * 1'103'515'245u + 12'345u;
        // The low bits of a generator that wraps at 2^32 repeat after short periods, so they are
        // shifted out before the remainder is taken. bound must not be 0.
        return (state_ >> 8) % bound;
    }

  private:
    std::uint32_t state_;
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

template <class Number>
bool parse_number(std::string_view s, Number& value, Number highest) {
    s = trimmed(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so end has to be the end of the text:
    // "12x" is refused, and so is a number with a sign.
    return ec == std::errc{} && end == s.data() + s.size() && !s.empty() && value <= highest;
}

}  // namespace

std::vector<MardockMemory> generated_memories(std::size_t n, std::uint32_t seed) {
    Random random(seed);
    std::vector<MardockMemory> memories(std::min(n, mardock_capacity));
    for (MardockMemory& m : memories) {
        const Band& band = bands[random.next(bands.size())];
        // The + 1 counts both ends: the aeronautical band has 18,975,000 / 25,000 + 1 = 760
        // channels, and draw 759 lands on 136,975,000.
        const auto channels = static_cast<std::uint32_t>((band.high - band.low) / band.step + 1);
        m.frequency_hz = band.low + random.next(channels) * band.step;
        // Most frequencies are heard a few times, some very often.
        const std::uint32_t scale = random.next(4) == 0 ? 99'999 : 250;
        m.count = 1 + random.next(scale);
    }
    return memories;
}

std::optional<std::vector<MardockMemory>> parse_memories(std::string_view text,
                                                         std::string& error) {
    std::vector<MardockMemory> memories;
    int line_number = 0;
    while (!text.empty()) {
        // Without a final newline find gives npos, and the min turns that into the rest of the
        // text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t comma = line.find(',');
        MardockMemory m;
        if (comma == std::string_view::npos ||
            !parse_number(line.substr(0, comma), m.frequency_hz, std::uint64_t{9'999'999'999}) ||
            !parse_number(line.substr(comma + 1), m.count, std::uint32_t{999'999})) {
            error = "line " + std::to_string(line_number) +
                    ": expected frequency_hz,count (up to 10 and 6 digits)";
            return std::nullopt;
        }
        // Checked before the push, so a table of exactly mardock_capacity memories still passes.
        if (memories.size() == mardock_capacity) {
            error = "more than 10000 memories";
            return std::nullopt;
        }
        memories.push_back(m);
    }
    return memories;
}

}  // namespace instruments

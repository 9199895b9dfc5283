/*
 * Produces the recorder's memory table in two ways: drawn from a seeded generator, or read from a
 * text file. The file reader passes each line that holds data to the single-line parser and turns
 * its empty result into a message with path and line number. Both ways share one size limit, but
 * generation quietly clamps to it while reading fails beyond it.
 */
#include "instruments/tracelle_table.hpp"

#include <array>
#include <charconv>
#include <fstream>
#include <random>

namespace instruments {
namespace {

struct Band {
    std::uint64_t low_hz;
    std::uint64_t high_hz;
    std::uint64_t step_hz;
    unsigned weight;
};

// Where a handheld recorder finds traffic, with how often it does.
constexpr std::array<Band, 9> bands{{
    {26'965'000, 27'405'000, 5'000, 2},        // CB
    {30'000'000, 87'500'000, 12'500, 2},       // low VHF
    {118'000'000, 136'975'000, 12'500, 3},     // air band
    {144'000'000, 148'000'000, 12'500, 4},     // 2 m
    {150'000'000, 173'987'500, 12'500, 6},     // high VHF, marine, business
    {406'000'000, 470'000'000, 12'500, 5},     // UHF business, 70 cm
    {806'000'000, 869'987'500, 12'500, 2},     // 800 MHz trunking
    {902'000'000, 928'000'000, 5'000, 1},      // 33 cm
    {1'240'000'000, 1'300'000'000, 5'000, 1},  // 23 cm
}};

constexpr std::uint64_t max_frequency_hz = 9'999'999'999;
constexpr std::uint32_t max_count = 99'999;

template <class Number>
bool parse_number(std::string_view text, Number& value) {
    // The whole text must be digits: "12x" stops early and fails, as do an empty text, a sign and
    // a value too large for Number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Without this return, substr would throw on a blank line.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<TracelleMemory> tracelle_memories(std::size_t count, std::uint32_t seed) {
    // Raw engine output only: the standard distributions differ between libraries, and a
    // table must come out the same everywhere.
    std::mt19937 random(seed);
    unsigned total_weight = 0;
    for (const Band& band : bands) total_weight += band.weight;

    std::vector<TracelleMemory> memories;
    count = std::min(count, TracelleSettings::max_memories);
    memories.reserve(count);
    while (memories.size() < count) {
        // Weighted choice: the weights add up to 26, so pick is 0 to 25 and the loop below ends
        // inside the table. A pick of 5 loses 2, then 2, and the remaining 1 is below 3: air band.
        unsigned pick = random() % total_weight;
        std::size_t b = 0;
        while (pick >= bands[b].weight) pick -= bands[b++].weight;
        const Band& band = bands[b];
        // The 1 counts the upper edge as a channel too: CB has 440,000 / 5,000 + 1 = 89.
        const std::uint64_t channels = (band.high_hz - band.low_hz) / band.step_hz + 1;
        const std::uint64_t hz = band.low_hz + random() % channels * band.step_hz;
        // Most channels were heard a few times, some very often.
        const std::uint32_t roll = random() % 100;
        // Only the chosen branch draws, so each memory takes four draws; adding or reordering one
        // changes the table of every seed.
        const std::uint32_t count_value = roll < 70   ? 1 + random() % 20
                                          : roll < 95 ? 1 + random() % 2000
                                                      : 1 + random() % max_count;
        memories.push_back({hz, count_value, 0});
    }
    return memories;
}

std::optional<TracelleMemory> parse_tracelle_memory(std::string_view line) {
    line = trimmed(line);
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    TracelleMemory memory;
    // The split is at the first comma, so a third field stays in the count text and fails there.
    if (!parse_number(trimmed(line.substr(0, comma)), memory.frequency_hz) ||
        !parse_number(trimmed(line.substr(comma + 1)), memory.count) ||
        memory.frequency_hz > max_frequency_hz || memory.count > max_count) {
        return std::nullopt;
    }
    return memory;
}

std::optional<std::vector<TracelleMemory>> read_tracelle_memories(const std::string& path,
                                                                  std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::vector<TracelleMemory> memories;
    std::string line;
    // Skipped lines are counted too, so the number in a message matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        const auto memory = parse_tracelle_memory(text);
        if (!memory) {
            error = path + ":" + std::to_string(number) +
                    ": expected frequency_hz,count (at most 9999999999 Hz and 99999)";
            return std::nullopt;
        }
        // Tested before adding: exactly 10,000 memories pass, and the next valid one fails the
        // whole read.
        if (memories.size() == TracelleSettings::max_memories) {
            error = path + ": more than 10000 memories";
            return std::nullopt;
        }
        memories.push_back(*memory);
    }
    return memories;
}

}  // namespace instruments

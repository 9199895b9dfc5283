#include "tools/KESTRINE/frequency_entry.hpp"

#include <cstddef>

namespace kestrine {

namespace {

// Positions in FrequencyDigits.
constexpr std::size_t mhz_1 = 3;
constexpr std::size_t khz_100 = 4;
constexpr std::size_t khz_10 = 5;
constexpr std::size_t khz_1 = 6;
constexpr std::size_t hz_100 = 7;

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr std::uint8_t value(char c) {
    return static_cast<std::uint8_t>(c - '0');
}

// Digits before the point; rejects anything but digits and at most one point.
std::optional<std::int16_t> count_whole_digits(std::string_view text) {
    std::int16_t integer_counter = 0;
    std::int16_t decimal_counter = 0;
    for (const char c : text) {
        if (c == '.') {
            ++decimal_counter;
        } else if (is_digit(c)) {
            if (decimal_counter == 0) ++integer_counter;
        } else {
            return std::nullopt;
        }
    }
    if (decimal_counter > 1) return std::nullopt;
    return integer_counter;
}

// The whole megahertz, right to left into 1 MHz .. 1 GHz; digits further left must be 0.
bool take_whole(std::string_view whole, FrequencyDigits& digits) {
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[whole.size() - 1 - i];
        if (i <= mhz_1) {
            digits[mhz_1 - i] = value(c);
        } else if (c != '0') {
            return false;
        }
    }
    return true;
}

// The fraction, left to right into 100 kHz .. 100 Hz; digits after the fourth must be 0.
bool take_fraction(std::string_view fraction, FrequencyDigits& digits) {
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        if (khz_100 + i <= hz_100) {
            digits[khz_100 + i] = value(fraction[i]);
        } else if (fraction[i] != '0') {
            return false;
        }
    }
    return true;
}

bool in_tuning_range(const FrequencyDigits& d) {
    const int m = 1000 * d[0] + 100 * d[1] + 10 * d[2] + d[mhz_1];
    return m >= 25 && m < 1300 && !(m >= 520 && m < 760);
}

// A whole multiple of 5 kHz or of 12.5 kHz.
bool on_channel_step(const FrequencyDigits& d) {
    if (d[hz_100] == 0) return d[khz_1] == 0 || d[khz_1] == 5;
    if (d[hz_100] != 5) return false;
    const int pair = 10 * d[khz_10] + d[khz_1];
    return pair == 12 || pair == 37 || pair == 62 || pair == 87;
}

}  // namespace

std::optional<FrequencyDigits> parse_frequency(std::string_view text) {
    const auto whole_digits = count_whole_digits(text);
    if (!whole_digits) return std::nullopt;
    const auto point = static_cast<std::size_t>(*whole_digits);
    FrequencyDigits digits{};
    if (!take_whole(text.substr(0, point), digits)) return std::nullopt;
    if (point < text.size() && !take_fraction(text.substr(point + 1), digits)) return std::nullopt;
    if (!in_tuning_range(digits) || !on_channel_step(digits)) return std::nullopt;
    return digits;
}

}  // namespace kestrine

// The frequency entry rules: what a person types, and the frequency taken or the entry refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tools/KESTRINE/frequency_entry.hpp"

namespace {

// The digits as the status bar's full form: four whole-MHz digits, point, four fraction digits.
std::string as_text(const kestrine::FrequencyDigits& d) {
    std::string text;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i == 4) text += '.';
        text += static_cast<char>('0' + d[i]);
    }
    return text;
}

struct Entry {
    std::string_view typed;
    std::optional<std::string_view> taken;  // nothing: refused
};

constexpr std::nullopt_t refused = std::nullopt;

constexpr Entry entries[] = {
    // Fraction digits, as many as given.
    {"162.55", "0162.5500"},
    {"162.5", "0162.5000"},
    {"162.", "0162.0000"},
    {"162", "0162.0000"},
    {"1234", "1234.0000"},
    // Leading zeros; a fifth whole digit must be 0.
    {"0162.55", "0162.5500"},
    {"000162.5", "0162.5000"},
    {"00000025.", "0025.0000"},
    {"10162.55", refused},
    // Only zeros after the fourth fraction digit.
    {"162.55000", "0162.5500"},
    {"162.55001", refused},
    {"162.55500", "0162.5550"},
    // 5 kHz and 12.5 kHz channels.
    {"162.0050", "0162.0050"},
    {"162.5125", "0162.5125"},
    {"162.5375", "0162.5375"},
    {"162.5625", "0162.5625"},
    {"162.5875", "0162.5875"},
    {"162.5120", refused},
    {"162.5025", refused},
    {"162.5130", refused},
    {"162.0025", refused},
    {"162.5001", refused},
    // The tuning range and its gap.
    {"25", "0025.0000"},
    {"24.995", refused},
    {"519.995", "0519.9950"},
    {"519.9875", "0519.9875"},
    {"520", refused},
    {"759.995", refused},
    {"760", "0760.0000"},
    {"1299.995", "1299.9950"},
    {"1299.9999", refused},
    {"1300", refused},
    {"0", refused},
    // Not a frequency.
    {"1.2.3", refused},
    {"162,55", refused},
    {" 162.55", refused},
    {"162.55 ", refused},
    {"-162.55", refused},
    {"162.5a", refused},
    {"\x1b", refused},
    {".", refused},
    {".5", refused},
    {"", refused},
};

TEST(FrequencyEntry, TakesOrRefusesEachTypedEntry) {
    for (const Entry& entry : entries) {
        const auto digits = kestrine::parse_frequency(entry.typed);
        if (!entry.taken) {
            EXPECT_FALSE(digits) << '"' << entry.typed << "\" taken as " << as_text(*digits);
        } else if (!digits) {
            ADD_FAILURE() << '"' << entry.typed << "\" refused, expected " << *entry.taken;
        } else {
            EXPECT_EQ(as_text(*digits), *entry.taken) << '"' << entry.typed << '"';
        }
    }
}

}  // namespace

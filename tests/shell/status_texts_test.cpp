// The status bar's value texts, and KESTRINE's panels showing settings other than the defaults.
#include <gtest/gtest.h>

#include <string>

#include "platform/console/console.hpp"
#include "platform/console/script_frontend.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "shell/status_texts.hpp"
#include "tests/shell/tool_cases.hpp"

namespace shell_test {
namespace {

// Checks the status bar's texts in two ways: by calling the formatting functions with plain
// arguments, and by drawing KESTRINE's main screen from the global settings and comparing the
// result.
TEST(StatusTexts, FrequencyBlanksLeadingZerosFromTheLeftUpToTheMegahertzDigit) {
    struct Case {
        std::array<std::uint8_t, 8> digits;
        std::string_view shown;
    };
    // Four digits stand before the point and four after, so the text stays nine characters wide:
    // 0,0,1,0,5,0,0,0 has its first two zeros blanked, while the zero after the 1 stays.
    const Case cases[] = {
        {{0, 1, 6, 2, 5, 5, 0, 0}, " 162.5500"}, {{0, 0, 0, 1, 0, 0, 0, 0}, "   1.0000"},
        {{1, 2, 0, 0, 0, 0, 0, 0}, "1200.0000"}, {{0, 0, 1, 0, 5, 0, 0, 0}, "  10.5000"},
        {{0, 0, 0, 0, 0, 0, 0, 1}, "   0.0001"}, {{1, 0, 0, 5, 9, 9, 9, 9}, "1005.9999"},
        {{0, 5, 0, 0, 0, 0, 0, 0}, " 500.0000"}, {{0, 0, 0, 0, 0, 0, 0, 0}, "   0.0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(halvern::frequency_text(c.digits).view(), c.shown);
}

TEST(StatusTexts, EmptyForSettingsOutsideTheirTables) {
    EXPECT_EQ(halvern::port_text(0x2E8), "COM4");
    EXPECT_EQ(halvern::port_text(0x3F9), "");
    EXPECT_EQ(halvern::rate_text(4), " 300");
    EXPECT_EQ(halvern::rate_text(5), "");
    EXPECT_EQ(halvern::rate_text(-1), "");
    EXPECT_EQ(halvern::address_text(0xBF, 0xB0).view(), "BF");
    EXPECT_EQ(halvern::address_text(0xC0, 0xB0).view(), "");
    // One below the second argument is already outside, as 0xC0 is for 0xB0.
    EXPECT_EQ(halvern::address_text(0x7F, 0x80).view(), "");
    EXPECT_EQ(halvern::mode_text(2), " AM");
    EXPECT_EQ(halvern::mode_text(6), "WFM");
    EXPECT_EQ(halvern::mode_text(3), "");
}

TEST(StatusBar, KestrineShowsModeFrequencyAndBlanksForValuesItCannotName) {
    // The tool is picked by position, so the name check stops the test if the table's order
    // changes.
    const ToolCase& tool = tools().at(3);
    ASSERT_EQ(tool.name, "KESTRINE");
    halvern::use_profile(*tool.profile);
    halvern::set_defaults();
    halvern::base = 0x3F0;
    halvern::rate = 5;
    halvern::address = 0x90;
    halvern::mode = 2;
    halvern::freq_1g = 0;
    halvern::freq_100m = 0;
    halvern::freq_10m = 1;
    halvern::freq_1m = 0;
    // The three lower digits keep their defaults, which is where the second 5 in 10.5500 comes
    // from.
    halvern::freq_100k = 5;
    pc::textmode(pc::C80);
    halvern::display_header();
    halvern::display_menu();
    halvern::display_status();
    EXPECT_TRUE(same_screen(pc::screen(), main_screen(tool, {"", "", "", " AM", "  10.5500"})));
}

}  // namespace
}  // namespace shell_test

// A file name given on the command line (--output) is the host's UTF-8, taken as the PC's code
// page 437 has it; what is no well-formed UTF-8 is no name.
#include <gtest/gtest.h>

#include <string_view>

#include "settings/settings.hpp"
#include "shell/command_settings.hpp"
#include "shell/shell.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

TEST(OutputSetting, TakesWellFormedUtf8AsThePcsLettersAndNothingElse) {
    struct Case {
        std::string_view given;
        const char* taken;  // nullptr: refused
    };
    const Case cases[] = {
        {"LOG.DAT", "LOG.DAT"},
        {"\xC3\xA9T\xC3\xA9.DAT", "\x82T\x82.DAT"},  // é is 130
        {"\xE0\x83\xA9.DAT", nullptr},               // é in three bytes: an overlong form
        {"\xF8\x80\x83\xA9.DAT", nullptr},           // no lead byte of UTF-8
        {"\xC3.DAT", nullptr},                       // é cut short
        {"\xE2\x82\xAC.DAT", nullptr},               // the euro sign: not the PC's
    };
    halvern::use_profile(tracel20::profile);
    for (const Case& c : cases) {
        halvern::filename = {};
        EXPECT_EQ(halvern::take_setting(halvern::Setting::output, c.given), c.taken != nullptr)
            << c.given;
        if (c.taken != nullptr) {
            EXPECT_STREQ(halvern::filename.data(), c.taken) << c.given;
        }
    }
}

}  // namespace

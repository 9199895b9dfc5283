// The messages at exit in the terminal's encoding: as written under a UTF-8 locale, plain
// ASCII under any other (LANG=C), so that no stray bytes reach a terminal that cannot show them.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string_view>

#include "platform/message_text.hpp"

namespace {

TEST(MessageText, OutsideUtf8EveryCharacterAsciiLacksIsReplaced) {
    struct Case {
        std::string_view text;
        std::string_view ascii;
    };
    constexpr std::array<Case, 4> cases = {{
        {"COM1 (/dev/ttyS0): Permission denied \u2014 is the user in the dialout group?",
         "COM1 (/dev/ttyS0): Permission denied - is the user in the dialout group?"},
        {"HALVERN_TRACE=/tmp/t.txt: No such file or directory",
         "HALVERN_TRACE=/tmp/t.txt: No such file or directory"},
        {"COM2 (/dev/ttyUSB\u00e9): \u20ac", "COM2 (/dev/ttyUSB?): ?"},
        {"\xE2\x80", "?"},  // a sequence cut short is still one character
    }};
    for (const auto& c : cases) {
        EXPECT_EQ(pc::text_for_locale(c.text, false), c.ascii);
        EXPECT_EQ(pc::text_for_locale(c.text, true), c.text) << "UTF-8 keeps the text";
    }
}

TEST(MessageText, TheLocalesCharacterSetDecides) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_FALSE(pc::locale_is_utf8());
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        EXPECT_TRUE(pc::locale_is_utf8());
    }
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace

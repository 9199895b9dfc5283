// The PC's character set both ways: every code from 128 up is found again from its glyph, and
// PC text becomes the UTF-8 that shows the same.
#include <gtest/gtest.h>

#include "platform/console/cp437.hpp"

namespace {

TEST(Cp437, EveryHighCodeIsFoundAgainFromItsGlyph) {
    for (unsigned code = 128; code <= 255; ++code) {
        const auto glyph = pc::cp437_glyph(static_cast<unsigned char>(code));
        EXPECT_EQ(pc::cp437_code(glyph), code) << code;
    }
}

TEST(Cp437, AsciiAndWhatThePcLacksHaveNoHighCode) {
    for (const wchar_t glyph : {L'A', L'~', L'\0', L'\x7F', L'€', L'ő', L'☺', L'⌂'}) {
        EXPECT_FALSE(pc::cp437_code(glyph)) << static_cast<unsigned>(glyph);
    }
}

TEST(Cp437, PcTextBecomesUtf8) {
    struct Case {
        std::string_view pc;
        std::string_view utf8;
    };
    const Case cases[] = {
        {"FREQ.DAT", "FREQ.DAT"},
        {"\x82.DAT", "\xC3\xA9.DAT"},                        // é: two bytes
        {"\x80.DAT", "\xC3\x87.DAT"},                        // Ç, the first high code
        {"CAF\x90\\\xE9.TXT", "CAF\xC3\x89\\\xCE\x98.TXT"},  // É and Θ; the separator kept
        {"\xB0\xFF", "\xE2\x96\x91\xC2\xA0"},                // ░ (three bytes) and the last code
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::cp437_to_utf8(c.pc), c.utf8) << c.pc;
}

}  // namespace

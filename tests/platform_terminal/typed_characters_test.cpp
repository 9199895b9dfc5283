// Characters beyond ASCII as a terminal sends them, in the locale's encoding, become the PC's
// codes; what the PC lacks, or a character cut short, becomes nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/typed_characters.hpp"
#include "tests/support/scratch_directory.hpp"

namespace {

// The codes the bytes give, one byte at a time as curses reads them; 'i' in the bytes stands
// for another key coming between.
std::vector<int> typed(std::string_view bytes) {
    pc::TypedCharacters decoder;
    std::vector<int> codes;
    for (const char c : bytes) {
        if (c == 'i') {
            decoder.interrupt();
        } else if (const auto code = decoder.take(static_cast<unsigned char>(c))) {
            codes.push_back(*code);
        }
    }
    return codes;
}

// LC_CTYPE set to `name` for the life of the object.
class Locale {
  public:
    explicit Locale(const char* name) : before_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~Locale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string before_;
    bool ok_ = false;
};

struct Case {
    std::string_view bytes;
    std::vector<int> codes;
};

TEST(TypedCharacters, Utf8LettersBecomeTheirPcCodes) {
    const Locale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    const Case cases[] = {
        {"\xC3\xA9", {130}},                  // é
        {"\xC3\x89\xC3\xBF", {144, 152}},     // É ÿ
        {"\xE2\x96\x91", {176}},              // ░, three bytes
        {"\xC2\xA0", {255}},                  // the no-break space, the last code
        {"\xE2\x82\xAC", {}},                 // €: the PC has none
        {"\xF0\x9F\x93\xBB\xC3\xA9", {130}},  // a radio, then é
        {"\xC3i\xA9", {}},                    // é cut short by another key
        {"\xA9\xC3\xA9", {130}},              // a stray continuation byte, then é
        {"\xFF\xC3\xA9", {130}},              // no UTF-8 at all, then é
    };
    for (const auto& c : cases) EXPECT_EQ(typed(c.bytes), c.codes) << c.bytes;
}

// A terminal under a single-byte locale sends é as one byte, 0xE9 in ISO 8859-1: the same
// letter, the same PC code.
TEST(TypedCharacters, ASingleByteLocaleIsDecodedByItsOwnTable) {
    const test_support::ScratchDirectory dir("halvern-locale");
    const std::string made =
        "localedef -i C -f ISO-8859-1 " + (dir / "C.ISO-8859-1").string() + " >/dev/null 2>&1";
    if (std::system(made.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ISO-8859-1 here";
    const char* before = std::getenv("LOCPATH");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    {
        const Locale latin1("C.ISO-8859-1");
        ASSERT_TRUE(latin1.ok());
        const Case cases[] = {
            {"\xE9", {130}},           // é
            {"\xC9\xFC", {144, 129}},  // É ü
            {"\xA4", {}},              // ¤: the PC has none
        };
        for (const auto& c : cases) EXPECT_EQ(typed(c.bytes), c.codes) << c.bytes;
    }
    if (before != nullptr) {
        ::setenv("LOCPATH", kept.c_str(), 1);
    } else {
        ::unsetenv("LOCPATH");
    }
}

}  // namespace

/*
 * Checks how cgets reads an edited line from scripted keys, both in the caller's buffer and on the
 * screen. Each test queues its key presses in the script front end before the call, since cgets
 * takes them one by one until Enter. The fixture's read sets up a one-row field, puts the maximum
 * in the first byte of the buffer and returns the text. The tests then compare the length, the
 * terminator, the echoed characters, their colours and the cursor.
 */
#include <array>
#include <string>
#include <vector>

#include "platform/console/console.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform_console/console_fixture.hpp"

using namespace pc;

namespace {

// A key press for the script: a character code, or an extended key (0, then its scan code).
struct Press {
    int code;
    bool extended = false;
};
std::vector<Press> typed(std::string_view text) {
    std::vector<Press> out;
    // The cast keeps characters above 127 from becoming negative key codes where char is signed.
    for (char ch : text) out.push_back({static_cast<unsigned char>(ch)});
    return out;
}
std::vector<Press> operator+(std::vector<Press> a, const std::vector<Press>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<Press> enter = {{key::enter}};
std::vector<Press> ext(int scan_code) {
    return {{scan_code, true}};
}

struct LineCase {
    const char* name;
    int maximum;
    std::vector<Press> keys;
    std::string expected;
};

class LineInput : public ConsoleTest {
  protected:
    // Reads one line in a black field at screen column 10, row 5; returns what cgets returned.
    std::string read(int maximum, const std::vector<Press>& keys) {
        for (const auto& k : keys) k.extended ? script.extended(k.code) : script.key(k.code);
        // The window makes screen row 5 its own row 1, so gotoxy(10, 1) lands on screen column 10,
        // row 5.
        window(1, 5, 80, 5);
        textcolor(YELLOW);
        textbackground(BLACK);
        gotoxy(10, 1);
        // Filled with a visible character so that the length and the closing zero must come from
        // cgets and not from leftover zeros.
        buffer.fill('#');
        buffer[0] = static_cast<char>(maximum);
        return cgets(buffer.data());
    }
    ScriptFrontend script;
    std::array<char, 84> buffer{};
};

}  // namespace

TEST_F(LineInput, EditsAndLimits) {
    // The maximum counts the closing zero, so 10 takes nine characters and 1 takes none. With a
    // maximum of 4, "abcd" keeps abc, Backspace removes the c, and e fits again, giving "abe".
    const LineCase cases[] = {
        {"plain text", 10, typed("162.55") + enter, "162.55"},
        {"empty line", 10, enter, ""},
        {"at most max - 1 characters", 10, typed("123456789012") + enter, "123456789"},
        {"file-name field takes 75", 76, typed(std::string(80, 'f')) + enter, std::string(75, 'f')},
        {"Backspace erases the last", 10, typed("abc\bd") + enter, "abd"},
        {"Left erases the last", 10, typed("ab") + ext(scan::left) + typed("c") + enter, "ac"},
        {"erasing nothing", 10, typed("\b") + ext(scan::left) + typed("x") + enter, "x"},
        {"erase everything", 10, typed("ab\b\b") + enter, ""},
        {"other extended keys ignored whole", 10,
         typed("a") + ext(scan::up) + ext(scan::right) + ext(scan::f1) + ext(scan::del) +
             ext(scan::home) + typed("b") + enter,
         "ab"},
        {"Esc and Tab are characters", 10, typed("\x1b\tq") + enter, "\x1b\tq"},
        {"dropped characters leave room after an erase", 4, typed("abcd\be") + enter, "abe"},
        {"maximum 1 takes nothing", 1, typed("abc") + enter, ""},
    };
    for (const auto& c : cases) {
        // The framework runs SetUp once per test, not once per pass of this loop, so it is called
        // here for each case.
        SetUp();
        const std::string got = read(c.maximum, c.keys);
        EXPECT_EQ(got, c.expected) << c.name;
        // Byte 1 receives the length and the text starts at byte 2, which puts the closing zero at
        // 2 plus the length.
        EXPECT_EQ(static_cast<unsigned char>(buffer[1]), c.expected.size()) << c.name;
        EXPECT_EQ(buffer[2 + c.expected.size()], '\0') << c.name;
        EXPECT_EQ(script.keys_left(), 0u) << c.name << ": reading ends at Enter";
    }
}

TEST_F(LineInput, ReturnsTheTextInTheBuffer) {
    const char* got = nullptr;
    script.keys("hi\r");
    buffer[0] = 10;
    got = cgets(buffer.data());
    EXPECT_EQ(got, buffer.data() + 2);
    EXPECT_EQ(buffer[0], 10) << "the maximum stays";
}

TEST_F(LineInput, EchoesAtTheCursorInTheCurrentColoursAndErasesOnScreen) {
    // Two Backspaces cut 12345 to 123, Left cuts it to 12, and x makes 12x. Columns 13 and 14 are
    // blank again but keep the field's colours, and the cursor stands at 13.
    read(10, typed("12345") + typed("\b\b") + ext(scan::left) + typed("x") + enter);
    EXPECT_EQ(text(10, 5, 6), "12x   ") << screen().dump();
    for (int c = 10; c <= 14; ++c) EXPECT_EQ(attr(c, 5), BLACK << 4 | YELLOW) << c;
    EXPECT_EQ(attr(9, 5), LIGHTGRAY) << "nothing before the cursor is painted";
    EXPECT_EQ(wherex(), 13);
}

TEST_F(LineInput, DroppedCharactersAreNotEchoed) {
    read(10, typed("123456789abc") + enter);
    EXPECT_EQ(text(10, 5, 12), "123456789   ") << screen().dump();
    // Nine characters fill columns 10 to 18; the unchanged colour at 19 shows that the dropped
    // ones painted nothing.
    EXPECT_EQ(attr(19, 5), LIGHTGRAY);
}

TEST_F(LineInput, WaitsForEnter) {
    // Without Enter cgets asks for another key after the last one, and the script ends the wait by
    // throwing.
    EXPECT_THROW(read(10, typed("162.55")), ScriptEnded);
    EXPECT_EQ(script.last_screen().text(10, 5, 6), "162.55") << "each key is echoed as typed";
}

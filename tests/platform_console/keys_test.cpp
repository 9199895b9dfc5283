/*
 * Checks the translation of curses input into the codes a DOS program reads: one value for a plain
 * key, 0 and a scan code for an extended one, nothing for events that are no key. Alt is covered
 * both as the pair made from Esc plus a character and as the bare scan code of a letter.
 */
#include <gtest/gtest.h>
// After gtest: curses.h defines macros with common names.
#include <curses.h>

#include <vector>

#include "platform/console/keys.hpp"

using pc::KeyCodes;

namespace {

// Only the first count entries are valid; a count of 0 gives the empty list that the tables use
// for ignored input.
std::vector<int> codes(const KeyCodes& k) {
    return {k.code.begin(), k.code.begin() + k.count};
}

struct KeyCase {
    int input;
    std::vector<int> dos;
};

}  // namespace

TEST(KeyDecoding, CursesKeysBecomeDosCodes) {
    // F11 and F12 do not follow on from F10: the codes jump from 68 to 133.
    const KeyCase cases[] = {
        {KEY_UP, {0, 72}},
        {KEY_DOWN, {0, 80}},
        {KEY_LEFT, {0, 75}},
        {KEY_RIGHT, {0, 77}},
        {KEY_HOME, {0, 71}},
        {KEY_END, {0, 79}},
        {KEY_PPAGE, {0, 73}},
        {KEY_NPAGE, {0, 81}},
        {KEY_IC, {0, 82}},
        {KEY_DC, {0, 83}},
        {KEY_F(1), {0, 59}},
        {KEY_F(5), {0, 63}},
        {KEY_F(10), {0, 68}},
        {KEY_F(11), {0, 133}},
        {KEY_F(12), {0, 134}},
        {KEY_BACKSPACE, {8}},
        {127, {8}},
        {8, {8}},
        {KEY_ENTER, {13}},
        {'\n', {13}},
        {'\r', {13}},
        {27, {27}},
        {'\t', {9}},
        {'a', {'a'}},
        {'Y', {'Y'}},
        {'1', {'1'}},
        {1, {1}},
        {0xE9, {0xE9}},
        {255, {255}},
        {0, {0, 3}},
        {KEY_RESIZE, {}},
        {KEY_MOUSE, {}},
        {ERR, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(pc::decode_curses_key(c.input)), c.dos) << "curses key " << c.input;
    }
}

TEST(KeyDecoding, EscThenACharacterIsAlt) {
    // A character without an Alt code keeps its Esc and is decoded after it, so 127 gives 27, 8.
    const KeyCase cases[] = {
        {'n', {0, 49}},   {'N', {0, 49}}, {'a', {0, 30}},   {'q', {0, 16}},  {'z', {0, 44}},
        {'m', {0, 50}},   {'x', {0, 45}}, {'1', {0, 120}},  {'9', {0, 128}}, {'0', {0, 129}},
        {'-', {27, '-'}}, {27, {27, 27}}, {'\r', {27, 13}}, {127, {27, 8}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(pc::decode_meta(c.input)), c.dos) << "Esc then " << c.input;
    }
}

TEST(KeyDecoding, AltScanCodesOfTheLetterRows) {
    // The PC keyboard's letter rows, left to right, and their scan codes.
    const struct {
        const char* letters;
        int first;
    } rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
    for (const auto& row : rows) {
        for (int i = 0; row.letters[i] != '\0'; ++i) {
            const char upper = row.letters[i];
            const char lower = static_cast<char>(upper - 'A' + 'a');
            // R, at index 3 of the first row, must give 16 + 3 = 19.
            EXPECT_EQ(pc::alt_scan_code(upper), row.first + i) << upper;
            EXPECT_EQ(pc::alt_scan_code(lower), row.first + i) << lower;
        }
    }
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', which catches a range check off by one.
    for (char other : {'1', ' ', '@', '[', '\0'}) EXPECT_EQ(pc::alt_scan_code(other), 0) << other;
}

/*
 * Checks how terminal keys become the codes a DOS program reads: one code for a character, 0 and a
 * second code for a special key, and none for a key that is not decoded. Keys enter by three
 * routes, as a curses key number, as the character after an Esc, or as a terminfo name, and each
 * route has its own table. A last test checks the Alt scan codes directly, row by row. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>
// After gtest: curses.h defines macros with common names.
#include <curses.h>

#include <vector>

#include "platform/terminal/key_decoding.hpp"

using pc::KeyCodes;

namespace {

// Only the first count entries are meaningful, so the rest of the array is left out of the
// comparison. A count of 0 gives an empty vector, the tables' way of saying that the key yields
// nothing.
std::vector<int> codes(const KeyCodes& k) {
    return {k.code.begin(), k.code.begin() + k.count};
}

struct KeyCase {
    int input;
    std::vector<int> dos;
};

}  // namespace

// F1 to F10 run from 59 to 68, but F11 jumps to 133, so one formula cannot serve all twelve; with
// Alt, 104 to 113 jumps to 139 likewise. Character 0 becomes 0, 3, because a lone 0 would read as
// the start of a special key.
TEST(KeyDecoding, CursesKeysBecomeDosCodes) {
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
        {'\n', {10}},           // Ctrl-J: a character, as on the PC
        {KEY_F(49), {0, 104}},  // Alt+F1
        {KEY_F(58), {0, 113}},  // Alt+F10
        {KEY_F(59), {0, 139}},  // Alt+F11
        {KEY_F(60), {0, 140}},  // Alt+F12
        {KEY_F(13), {}},        // Shift+F1: not decoded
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
    // Curses numbers its special keys above 255, so 0xE9 and 255 are still characters and pass
    // unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(codes(pc::decode_curses_key(c.input)), c.dos) << "curses key " << c.input;
    }
}

// Letters give the same code in either case, and so do both backspace characters, 127 and 8. Space
// is the exception: it stays a plain character without the leading 0.
TEST(KeyDecoding, EscThenACharacterIsAlt) {
    const KeyCase cases[] = {
        {'n', {0, 49}},
        {'N', {0, 49}},
        {'a', {0, 30}},
        {'q', {0, 16}},
        {'z', {0, 44}},
        {'m', {0, 50}},
        {'x', {0, 45}},
        {'1', {0, 120}},
        {'9', {0, 128}},
        {'0', {0, 129}},
        {'-', {0, 130}},
        {'_', {0, 130}},
        {'=', {0, 131}},
        {'+', {0, 131}},
        {'[', {0, 26}},
        {']', {0, 27}},
        {';', {0, 39}},
        {'\'', {0, 40}},
        {'`', {0, 41}},
        {'\\', {0, 43}},
        {',', {0, 51}},
        {'.', {0, 52}},
        {'/', {0, 53}},
        {'!', {0, 120}},
        {'?', {0, 53}},
        {'\r', {0, 28}},
        {127, {0, 14}},
        {8, {0, 14}},
        {'\t', {0, 165}},
        {' ', {' '}},
        // Not keys the PC has with Alt: nothing at all, never an Esc.
        {1, {}},
        {'\n', {}},
        {0xE9, {}},
        {0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(pc::decode_meta(c.input)), c.dos) << "Esc then " << c.input;
    }
}

// The suffix 3 marks Alt. Each code is the plain key's plus 80: Up is 72 alone and 152 here. Ctrl,
// suffix 5, and a name without a suffix give nothing.
TEST(KeyDecoding, AltWithACursorKeyByItsTerminfoName) {
    const struct {
        const char* name;
        std::vector<int> dos;
    } cases[] = {
        {"kUP3", {0, 152}},
        {"kDN3", {0, 160}},
        {"kLFT3", {0, 155}},
        {"kRIT3", {0, 157}},
        {"kHOM3", {0, 151}},
        {"kEND3", {0, 159}},
        {"kPRV3", {0, 153}},
        {"kNXT3", {0, 161}},
        {"kIC3", {0, 162}},
        {"kDC3", {0, 163}},
        {"kUP5", {}},
        {"kUP", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codes(pc::decode_key_name(c.name)), c.dos) << c.name;
    }
}

TEST(KeyDecoding, AltScanCodesOfTheKeyboardRows) {
    // The PC keyboard's rows, left to right, and their scan codes with Alt, unshifted and
    // shifted alike.
    const struct {
        // The same index in keys, shifted and scan_codes means one physical key, so the three must
        // have equal lengths; an escaped backslash or quote counts as one character.
        const char* keys;
        const char* shifted;
        std::vector<int> scan_codes;
    } rows[] = {
        {"`1234567890-=",
         "~!@#$%^&*()_+",
         {41, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131}},
        {"qwertyuiop[]\\", "QWERTYUIOP{}|", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 43}},
        {"asdfghjkl;'", "ASDFGHJKL:\"", {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        {"zxcvbnm,./", "ZXCVBNM<>?", {44, 45, 46, 47, 48, 49, 50, 51, 52, 53}},
    };
    for (const auto& row : rows) {
        // The bound comes from scan_codes alone: a longer string would leave its last keys
        // untested.
        for (std::size_t i = 0; i < row.scan_codes.size(); ++i) {
            EXPECT_EQ(pc::alt_scan_code(row.keys[i]), row.scan_codes[i]) << row.keys[i];
            EXPECT_EQ(pc::alt_scan_code(row.shifted[i]), row.scan_codes[i]) << row.shifted[i];
        }
    }
    // 0 is the answer for a character without an Alt code, so it can never stand for a real key.
    for (int other : {0, 1, 27, 0x80, 0xFF}) EXPECT_EQ(pc::alt_scan_code(other), 0) << other;
}

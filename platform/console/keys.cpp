// Decoding of the terminal's keys (as curses reports them) into DOS key codes.
#include "platform/console/keys.hpp"

#include <curses.h>

#include <utility>

namespace pc {
namespace {

struct ExtendedKey {
    int curses_key;
    int scan_code;
};

constexpr ExtendedKey extended_keys[] = {
    {KEY_UP, scan::up},
    {KEY_DOWN, scan::down},
    {KEY_LEFT, scan::left},
    {KEY_RIGHT, scan::right},
    {KEY_HOME, scan::home},
    {KEY_END, scan::end},
    {KEY_PPAGE, scan::page_up},
    {KEY_NPAGE, scan::page_down},
    {KEY_IC, scan::insert},
    {KEY_DC, scan::del},
    // The keypad's corners with Num Lock off.
    {KEY_A1, scan::home},
    {KEY_A3, scan::page_up},
    {KEY_C1, scan::end},
    {KEY_C3, scan::page_down},
    {KEY_BTAB, 15},  // Shift+Tab
    {KEY_F(1), scan::f1},
    {KEY_F(2), scan::f1 + 1},
    {KEY_F(3), scan::f1 + 2},
    {KEY_F(4), scan::f1 + 3},
    {KEY_F(5), scan::f1 + 4},
    {KEY_F(6), scan::f1 + 5},
    {KEY_F(7), scan::f1 + 6},
    {KEY_F(8), scan::f1 + 7},
    {KEY_F(9), scan::f1 + 8},
    {KEY_F(10), scan::f10},
    {KEY_F(11), scan::f11},
    {KEY_F(12), scan::f12},
};

// Keys that curses reports as a key name but that are plain characters on the PC.
constexpr std::pair<int, int> character_keys[] = {
    {KEY_BACKSPACE, key::backspace},
    {127, key::backspace},    // what most terminals send for Backspace
    {KEY_ENTER, key::enter},  // the keypad's Enter
    {'\n', key::enter},
};

// PC scan codes of the letter keys, A to Z.
constexpr int letter_scan_codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with the top-row digits: Alt+1 .. Alt+9 are 120..128, Alt+0 is 129.
constexpr int alt_digit_scan(int digit) {
    return digit == 0 ? 129 : 119 + digit;
}

constexpr KeyCodes one(int code) {
    return KeyCodes{{code, 0}, 1};
}
constexpr KeyCodes two(int first, int second) {
    return KeyCodes{{first, second}, 2};
}

}  // namespace

int alt_scan_code(char letter) {
    if (letter >= 'a' && letter <= 'z') return letter_scan_codes[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return letter_scan_codes[letter - 'A'];
    return 0;
}

KeyCodes decode_curses_key(int curses_key) {
    for (const auto& [name, code] : character_keys) {
        if (name == curses_key) return one(code);
    }
    for (const auto& k : extended_keys) {
        if (k.curses_key == curses_key) return two(0, k.scan_code);
    }
    if (curses_key == 0) return two(0, 3);  // Ctrl+@ (Ctrl+Space)
    if (curses_key > 0 && curses_key <= 255) return one(curses_key);
    return {};
}

KeyCodes decode_meta(int character) {
    if (character >= 0 && character <= 255) {
        const int letter_scan = alt_scan_code(static_cast<char>(character));
        if (letter_scan != 0) return two(0, letter_scan);
        if (character >= '0' && character <= '9') return two(0, alt_digit_scan(character - '0'));
    }
    // Not an Alt combination the PC knows: the Esc and the key, each as itself.
    const KeyCodes rest = decode_curses_key(character);
    if (rest.count == 1) return two(key::esc, rest.code[0]);
    return one(key::esc);
}

}  // namespace pc

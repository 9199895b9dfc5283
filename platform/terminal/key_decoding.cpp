// Decoding of the terminal's keys (as curses reports them) into DOS key codes.
#include "platform/terminal/key_decoding.hpp"

#include "platform/terminal/curses.hpp"

#include <cstdio>
#include <string_view>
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

// Keys that curses reports as a key name but that are plain characters on the PC. A line feed
// (Ctrl-J) is code 10, a character like any other: Enter is the carriage return.
constexpr std::pair<int, int> character_keys[] = {
    {KEY_BACKSPACE, key::backspace},
    {127, key::backspace},    // what most terminals send for Backspace
    {KEY_ENTER, key::enter},  // the keypad's Enter
};

// Every Alt combination of the PC keyboard that a terminal can send, with its PC scan code
// (the key arrives as 0 and that code). Alt and a character key comes as Esc and the character,
// shifted or not (the PC gives Alt+Shift+key the code of Alt+key; the characters are those of
// the US layout); Alt and a function or cursor key comes as a key of its own, by its terminfo
// name.
struct AltKey {
    std::string_view characters;  // what may follow the Esc
    std::string_view key_name;
    int scan_code;
};

constexpr AltKey alt_keys[] = {
    {"\x08\x7f", "", 14},  // Backspace
    {"\t", "", 165},
    {"\r", "", 28},  // Enter
    {"`~", "", 41},
    {"1!", "", 120},
    {"2@", "", 121},
    {"3#", "", 122},
    {"4$", "", 123},
    {"5%", "", 124},
    {"6^", "", 125},
    {"7&", "", 126},
    {"8*", "", 127},
    {"9(", "", 128},
    {"0)", "", 129},
    {"-_", "", 130},
    {"=+", "", 131},
    {"qQ", "", 16},
    {"wW", "", 17},
    {"eE", "", 18},
    {"rR", "", 19},
    {"tT", "", 20},
    {"yY", "", 21},
    {"uU", "", 22},
    {"iI", "", 23},
    {"oO", "", 24},
    {"pP", "", 25},
    {"[{", "", 26},
    {"]}", "", 27},  // 27 as the second code, as on the PC: it cancels like Esc where Esc does
    {"\\|", "", 43},
    {"aA", "", 30},
    {"sS", "", 31},
    {"dD", "", 32},
    {"fF", "", 33},
    {"gG", "", 34},
    {"hH", "", 35},
    {"jJ", "", 36},
    {"kK", "", 37},
    {"lL", "", 38},
    {";:", "", 39},
    {"'\"", "", 40},
    {"zZ", "", 44},
    {"xX", "", 45},
    {"cC", "", 46},
    {"vV", "", 47},
    {"bB", "", 48},
    {"nN", "", 49},
    {"mM", "", 50},
    {",<", "", 51},
    {".>", "", 52},
    {"/?", "", 53},
    {"", "kf49", 104},  // F1; terminfo numbers Alt+F1 to
                        // Alt+F12 as F49 to F60
    {"", "kf50", 105},
    {"", "kf51", 106},
    {"", "kf52", 107},
    {"", "kf53", 108},
    {"", "kf54", 109},
    {"", "kf55", 110},
    {"", "kf56", 111},
    {"", "kf57", 112},
    {"", "kf58", 113},
    {"", "kf59", 139},
    {"", "kf60", 140},
    {"", "kHOM3", 151},
    {"", "kUP3", 152},
    {"", "kPRV3", 153},
    {"", "kLFT3", 155},
    {"", "kRIT3", 157},
    {"", "kEND3", 159},
    {"", "kDN3", 160},
    {"", "kNXT3", 161},
    {"", "kIC3", 162},
    {"", "kDC3", 163},
};

constexpr KeyCodes one(int code) {
    return KeyCodes{{code, 0}, 1};
}
constexpr KeyCodes two(int first, int second) {
    return KeyCodes{{first, second}, 2};
}

// F49 to F63 are the function keys with Alt in terminfo's numbering.
constexpr int first_alt_function = 49;
constexpr int last_alt_function = 63;

}  // namespace

int alt_scan_code(int character) {
    if (character <= 0 || character > 127) return 0;
    for (const AltKey& k : alt_keys) {
        if (k.characters.find(static_cast<char>(character)) != std::string_view::npos) {
            return k.scan_code;
        }
    }
    return 0;
}

KeyCodes decode_key_name(std::string_view name) {
    if (name.empty()) return {};
    for (const AltKey& k : alt_keys) {
        if (k.key_name == name) return two(0, k.scan_code);
    }
    return {};
}

KeyCodes decode_curses_key(int curses_key) {
    for (const auto& [name, code] : character_keys) {
        if (name == curses_key) return one(code);
    }
    for (const auto& k : extended_keys) {
        if (k.curses_key == curses_key) return two(0, k.scan_code);
    }
    if (curses_key >= KEY_F(first_alt_function) && curses_key <= KEY_F(last_alt_function)) {
        char name[8];
        std::snprintf(name, sizeof name, "kf%d", curses_key - KEY_F(0));
        return decode_key_name(name);
    }
    if (curses_key == 0) return two(0, 3);  // Ctrl+@ (Ctrl+Space)
    if (curses_key > 0 && curses_key <= 255) return one(curses_key);
    return {};
}

KeyCodes decode_meta(int character) {
    if (character == ' ') return one(' ');  // the PC gives Alt+Space as a plain space
    const int scan_code = alt_scan_code(character);
    if (scan_code != 0) return two(0, scan_code);
    return {};  // not a key the PC has with Alt: nothing, and never an Esc
}

}  // namespace pc

// DOS key codes and the decoding of a terminal's keys into them.
//
// A key that yields a character is its code (Enter 13, Backspace 8, Tab 9, Esc 27). A function,
// cursor or Alt key is two codes in turn: 0, then its PC scan code.
//
// Interface summary:
//   scan::*                     PC scan codes of the extended keys
//   alt_scan_code(c)            scan code of Alt and the key of character c (Alt+N = 49,
//                               Alt+- = 130, Alt+[ = 26), 0 when the PC has no such key
//   KeyCodes                    the one or two DOS codes of one key press
//   decode_curses_key(k)        a curses key (character or KEY_*) as DOS codes; empty when the
//                               key has no DOS meaning
//   decode_key_name(name)       a key that curses knows only by its terminfo name (kUP3 is
//                               Alt+Up) as DOS codes; empty when the PC has no such key
//   decode_meta(c)              the DOS codes of Esc followed at once by character c (Alt+c);
//                               empty when the PC has no such Alt key: never an Esc
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

namespace key {
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int esc = 27;
}  // namespace key

namespace scan {
constexpr int f1 = 59;  // F1..F10 are 59..68
constexpr int f10 = 68;
constexpr int home = 71;
constexpr int up = 72;
constexpr int page_up = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int page_down = 81;
constexpr int insert = 82;
constexpr int del = 83;
constexpr int f11 = 133;
constexpr int f12 = 134;
}  // namespace scan

int alt_scan_code(int character);

struct KeyCodes {
    std::array<int, 2> code{};
    int count = 0;
    bool empty() const { return count == 0; }
};

KeyCodes decode_curses_key(int curses_key);
KeyCodes decode_key_name(std::string_view name);
KeyCodes decode_meta(int character);

}  // namespace pc

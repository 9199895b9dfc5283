// DOS key codes, as getch() hands them to the programs.
//
// A key that yields a character is its code (Enter 13, Backspace 8, Tab 9, Esc 27). A function,
// cursor or Alt key is two codes in turn: 0, then its PC scan code.
//
// Interface summary:
//   key::*                      the character keys the programs name
//   scan::*                     PC scan codes of the extended keys
//
// How a terminal's keys become these codes is the terminal's (platform/terminal/key_decoding).
#pragma once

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

}  // namespace pc

// The terminal's keys, as curses reports them, decoded into DOS key codes (platform/console/
// keys.hpp).
//
// Interface summary:
//   KeyCodes                    the one or two DOS codes of one key press
//   decode_curses_key(k)        a curses key (character or KEY_*) as DOS codes; empty when the
//                               key has no DOS meaning
//   decode_key_name(name)       a key that curses knows only by its terminfo name (kUP3 is
//                               Alt+Up) as DOS codes; empty when the PC has no such key
//   decode_meta(c)              the DOS codes of Esc followed at once by character c (Alt+c);
//                               empty when the PC has no such Alt key: never an Esc
//   alt_scan_code(c)            scan code of Alt and the key of character c (Alt+N = 49,
//                               Alt+- = 130, Alt+[ = 26), 0 when the PC has no such key
#pragma once

#include <array>
#include <string_view>

#include "platform/console/keys.hpp"

namespace pc {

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

// The programs' own messages outside the screen (stderr at exit), in the terminal's encoding.
//
// Interface summary:
//   locale_is_utf8()            whether the locale's character set (LC_CTYPE, as the program set
//                               it) is UTF-8
//   text_for_locale(text, utf8) the text, written in UTF-8, as it is; or in plain ASCII when
//                               `utf8` is false: a dash for "—", "?" for any other character
//                               that ASCII lacks
//   without_controls(text)      the text with "?" for each control character (a typed name may
//                               hold an Esc, which would reach the terminal as one)
#pragma once

#include <string>
#include <string_view>

namespace pc {

bool locale_is_utf8();
std::string text_for_locale(std::string_view text, bool utf8);
std::string without_controls(std::string_view text);

}  // namespace pc

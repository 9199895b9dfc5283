// The PC's character set, code page 437: what each of the 256 character codes looks like, as
// Unicode, and the way back for what a user types and for the names of files.
//
// Interface summary:
//   cp437_glyph(code)     the glyph of a PC character code; the control codes have glyphs of
//                         their own on the PC screen (a typed Esc shows as an arrow), code 0
//                         shows as a blank
//   cp437_code(glyph)     the code from 128 up that shows as `glyph` (é is 130); nothing for
//                         ASCII and for a character the PC does not have
//   cp437_to_utf8(text)   PC text as UTF-8: each code from 128 up as its glyph, ASCII as it is
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

wchar_t cp437_glyph(unsigned char code);
std::optional<std::uint8_t> cp437_code(wchar_t glyph);
std::string cp437_to_utf8(std::string_view text);

}  // namespace pc

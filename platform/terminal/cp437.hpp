// The PC's character set: what each of the 256 character codes looks like, as Unicode.
#pragma once

namespace pc {

// The glyph of a PC character code; the control codes have glyphs of their own on the PC
// screen (a typed Esc shows as an arrow), code 0 shows as a blank.
wchar_t cp437_glyph(unsigned char code);

}  // namespace pc

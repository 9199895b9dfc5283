/*
 * Turns a PC character code into its Unicode glyph through two tables, with plain ASCII passed
 * through unchanged.
 */
#include "platform/terminal/cp437.hpp"

#include <string_view>

namespace pc {
namespace {

constexpr std::wstring_view low_glyphs = L" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

constexpr std::wstring_view high_glyphs =
    L"ÇüéâäàåçêëèïîìÄÅ"
    L"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    L"áíóúñÑªº¿⌐¬½¼¡«»"
    L"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    L"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    L"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    L"αßΓπΣσµτΦΘΩδ∞φε∩"
    L"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// The lookup has no bounds check of its own and relies on these sizes: code 255 reads
// high_glyphs[127].
static_assert(low_glyphs.size() == 32 && high_glyphs.size() == 128);

}  // namespace

wchar_t cp437_glyph(unsigned char code) {
    if (code < 32) return low_glyphs[code];
    if (code == 127) return L'⌂';
    if (code >= 128) return high_glyphs[code - 128];
    return static_cast<wchar_t>(code);
}

}  // namespace pc

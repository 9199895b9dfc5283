/*
 * Two glyph tables, for codes 0 to 31 and 128 to 255, are indexed by the code less the table's
 * first. Text conversion sends high codes through the glyph lookup, then the UTF-8 encoder. The
 * way back searches the upper table only.
 */
#include "platform/console/cp437.hpp"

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

// A glyph lost or added would shift later codes or leave lookups past the end.
static_assert(low_glyphs.size() == 32 && high_glyphs.size() == 128);

constexpr unsigned first_high = 128;

void append_utf8(std::string& out, char32_t c) {
    const auto byte = [&out](char32_t b) { out += static_cast<char>(b); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        // é, U+00E9, becomes 0xC3 0xA9.
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else {  // every glyph of the code page lies in the Basic Multilingual Plane
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

}  // namespace

wchar_t cp437_glyph(unsigned char code) {
    if (code < 32) return low_glyphs[code];
    if (code == 127) return L'⌂';
    if (code >= first_high) return high_glyphs[code - first_high];
    return static_cast<wchar_t>(code);
}

std::optional<std::uint8_t> cp437_code(wchar_t glyph) {
    // é stands at index 2, giving 130; ☺ is only in the low table, so it yields nothing.
    const std::size_t at = high_glyphs.find(glyph);
    if (glyph < 0x80 || at == std::wstring_view::npos) return std::nullopt;
    return static_cast<std::uint8_t>(first_high + at);
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Control codes and 127 stay bytes, so a newline remains a newline.
        if (code < first_high) {
            out += c;
        } else {
            append_utf8(out, static_cast<char32_t>(cp437_glyph(code)));
        }
    }
    return out;
}

}  // namespace pc

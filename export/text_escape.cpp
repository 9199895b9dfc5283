#include "export/text_escape.hpp"

#include <cstdint>

#include "platform/utf8.hpp"

namespace exporter {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of text that XML and a CSV reader take,
// 0 when there is none.
std::size_t sequence_length(std::string_view text) {
    const auto character = pc::utf8_character(text);
    if (!character) return 0;
    if (character->code == 0xFFFE || character->code == 0xFFFF) return 0;  // not in XML
    if (pc::is_c1_control(character->code)) return 0;
    return character->length;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t n = sequence_length(text);
        // As a byte: char is unsigned on ARM, and a byte from 0x80 up is never a control.
        const auto c = static_cast<std::uint8_t>(text[0]);
        if (n == 0 || (n == 1 && ((c < 0x20 && c != '\t') || c == 0x7F))) {
            out += replacement;
            text.remove_prefix(1);
            continue;
        }
        out += text.substr(0, n);
        text.remove_prefix(n);
    }
    return out;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    // Single bytes suffice: those of longer sequences are 0x80 or above and never match a case.
    for (char c : valid_utf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string csv_field(std::string_view text) {
    const std::string clean = valid_utf8(text);
    if (clean.find_first_of(",\"\r\n") == std::string::npos) return clean;
    std::string out = "\"";
    for (char c : clean) {
        // The text a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace exporter

/*
 * Makes message text fit for a terminal. The result of locale_is_utf8 can serve as the `utf8`
 * argument of text_for_locale, which then either copies the text or replaces each non-ASCII
 * sequence. Control characters pass through that step, so without_controls is a separate call.
 */
#include "platform/message_text.hpp"

#include <langinfo.h>

#include <array>
#include <cstring>
#include <utility>

namespace pc {
namespace {

// Characters our messages use, with what stands for them in ASCII.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> plain{{
    {"\u2014", "-"},
}};

}  // namespace

bool locale_is_utf8() {
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string text_for_locale(std::string_view text, bool utf8) {
    if (utf8) return std::string(text);
    std::string ascii;
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead < 0x80) {
            ascii += text.front();
            text.remove_prefix(1);
            continue;
        }
        std::size_t length = 1;  // the whole UTF-8 sequence: its lead byte and continuations
        // The size is tested first, so a sequence cut short by the end of the text is not read
        // past. The three bytes of "—" (E2 80 94) give length 3 and one "-", not three "?".
        while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            ++length;
        }
        std::string_view replacement = "?";
        for (const auto& [character, stand_in] : plain) {
            if (text.substr(0, length) == character) replacement = stand_in;
        }
        ascii += replacement;
        text.remove_prefix(length);
    }
    return ascii;
}

std::string without_controls(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes from 0x80 up stay, which keeps UTF-8 sequences whole; a newline or tab is replaced
        // too.
        if (code < 0x20 || code == 0x7F) c = '?';
    }
    return shown;
}

}  // namespace pc

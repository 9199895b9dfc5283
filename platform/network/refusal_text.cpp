#include "platform/network/refusal_text.hpp"

#include "platform/network/connect_policy.hpp"

namespace pc {
namespace {

bool printable(std::uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\t';
}

// The server's text on one line, without the line ends and blanks around it.
std::string one_line(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

void RefusalText::connected(Nanoseconds at) {
    connected_at_ = at;
    text_.clear();
    possible_ = true;
}

void RefusalText::heard(std::uint8_t byte) {
    if (!possible_) return;
    if (!printable(byte) || text_.size() == max_refusal) {
        served();
        return;
    }
    text_ += static_cast<char>(byte);
}

void RefusalText::served() {
    possible_ = false;
    text_.clear();
}

// The program may read the text long after it came (it sat at the menu): what counts is when
// the text arrived.
std::string RefusalText::reason(std::optional<Nanoseconds> arrived) const {
    const std::string text = one_line(text_);
    if (!possible_ || text.empty()) return {};
    if (!arrived || *arrived - connected_at_ >= proven_after) return {};
    return "the server says: " + text;
}

}  // namespace pc

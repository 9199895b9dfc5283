#include "platform/terminal/title_bar.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/message_text.hpp"
#include "platform/terminal/curses.hpp"
#include "platform/utf8.hpp"

// Last: terminfo's header defines macros (lines, columns) that other headers' names would meet.
#include <term.h>

namespace pc {
namespace {

// TERMs that take OSC 2 for the title, and those of them that keep a stack of titles
// (XTWINOPS 22 and 23, which tmux and the xterm-like terminals carry out).
constexpr std::array<std::string_view, 14> titled{
    "xterm", "rxvt",  "urxvt",   "alacritty", "kitty", "foot", "wezterm",
    "vte",   "gnome", "konsole", "putty",     "st-",   "tmux", "screen"};
constexpr std::array<std::string_view, 10> stacked{
    "xterm", "alacritty", "kitty", "foot", "wezterm", "vte", "gnome", "konsole", "st-", "tmux"};

template <std::size_t N>
bool starts_with_one_of(std::string_view term, const std::array<std::string_view, N>& names) {
    for (std::string_view n : names) {
        if (term.starts_with(n)) return true;
    }
    return false;
}

bool capability(const char* value) {
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

constexpr std::string_view push_title = "\x1b[22;2t";
constexpr std::string_view pop_title = "\x1b[23;2t";

// The length of the UTF-8 character at the start of `text` when it is a whole one that a
// title may hold (no C1 control), else 0.
std::size_t title_character(std::string_view text) {
    const auto character = utf8_character(text);
    return character && !is_c1_control(character->code) ? character->length : 0;
}

// A reason may carry what a person typed (a file name): nothing of it may end or extend the
// title's escape sequence.
std::string title_safe(std::string_view text) {
    std::string safe;
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        if (c >= 0x20 && c < 0x7F) {
            safe += text.front();
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = c >= 0x80 ? title_character(text) : 0;
        safe += length > 0 ? text.substr(0, length) : "?";
        text.remove_prefix(length > 0 ? length : 1);
    }
    return safe;
}

}  // namespace

TitleBar TitleBar::from(std::string_view program, std::string_view term, const char* halvern_title,
                        bool in_tmux, const char* tsl, const char* fsl, Sends sends) {
    TitleBar t;
    t.program_ = program;
    t.sends_ = std::move(sends);
    if (halvern_title != nullptr && std::string_view(halvern_title) == "0") return t;
    // Inside tmux the TERM may say screen, while tmux keeps the title stack.
    if (starts_with_one_of(term, titled)) {
        t.enabled_ = true;
        t.before_ = "\x1b]2;";
        t.after_ = "\x07";
        t.stack_ = starts_with_one_of(term, stacked) || in_tmux;
    } else if (capability(tsl) && capability(fsl)) {
        t.enabled_ = true;
        t.before_ = tsl;
        t.after_ = fsl;
    }
    return t;
}

TitleBar::TitleBar(std::string_view program, Sends sends) {
    const char* term = std::getenv("TERM");
    *this = from(program, term != nullptr ? term : "", std::getenv("HALVERN_TITLE"),
                 std::getenv("TMUX") != nullptr, tigetstr(const_cast<char*>("tsl")),
                 tigetstr(const_cast<char*>("fsl")), std::move(sends));
    utf8_ = locale_is_utf8();
}

void TitleBar::set(std::string_view text) {
    shown_ = text;
    sends_(before_ + std::string(text) + after_);
}

void TitleBar::take() {
    if (stack_) sends_(push_title);
}

void TitleBar::give_back() {
    if (stack_) {
        sends_(pop_title);
    } else {
        sends_(before_ + program_ + after_);
    }
}

void TitleBar::show(std::string_view what, std::uint32_t done, std::int64_t now_ms) {
    if (!enabled_) return;
    if (!active_) {
        if (!telling_) take();
        active_ = true;
        started_ms_ = now_ms;
        done_at_start_ = done;
    } else if (now_ms - shown_ms_ < interval_ms) {
        return;
    }
    shown_ms_ = now_ms;
    char line[128];
    const double seconds = static_cast<double>(now_ms - started_ms_) / 1000;
    const double rate = seconds > 0 ? (done - done_at_start_) / seconds : 0;
    if (now_ms - started_ms_ < interval_ms) {
        std::snprintf(line, sizeof line, "%s: %.*s", program_.c_str(),
                      static_cast<int>(what.size()), what.data());
    } else {
        std::snprintf(line, sizeof line, "%s: %.*s, %.*f/s", program_.c_str(),
                      static_cast<int>(what.size()), what.data(), rate < 10 ? 1 : 0, rate);
    }
    progress_ = line;
    if (!telling_) set(line);
}

void TitleBar::done() {
    if (!active_) return;
    active_ = false;
    if (!telling_) give_back();
}

void TitleBar::tell(std::string_view reason) {
    if (!enabled_) return;
    if (!held()) take();
    telling_ = true;
    set(program_ + ": " + text_for_locale(title_safe(reason), utf8_));
}

void TitleBar::told() {
    if (!telling_) return;
    telling_ = false;
    if (active_) {
        set(progress_);
    } else {
        give_back();
    }
}

// The shell's title while the program is stopped, and the program's own again after.
void TitleBar::suspend() {
    if (held()) give_back();
}

void TitleBar::resume() {
    if (!held()) return;
    take();
    set(shown_);
}

}  // namespace pc

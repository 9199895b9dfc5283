// The terminal's title as a progress line for long work: "TRACEL20: memory 1234, 52/s".
//
// Only where the terminal has a title: terminfo's to-status-line (tsl, fsl), or a TERM of the
// xterm-like terminals, tmux or screen (OSC 2); HALVERN_TITLE=0 turns it off. Never more than
// four updates a second. Afterwards the title before comes back where the terminal keeps a
// stack of titles (xterm-like terminals, tmux: pushed at the start, popped at the end), else
// the program's name stands there.
//
// Interface summary:
//   TitleBar(program, sends)  decides from the environment and terminfo (ncurses must run);
//                             sends(bytes) writes to the terminal
//   TitleBar::from(program, term, halvern_title, in_tmux, tsl, fsl, sends)   the same from
//                             given values (TERM, HALVERN_TITLE, whether TMUX is set, terminfo)
//   show(what, done, now_ms)  the progress; the first call starts the rate's clock
//   done()                    the title without progress
//   enabled()
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pc {

class TitleBar {
  public:
    using Sends = std::function<void(std::string_view)>;

    TitleBar(std::string_view program, Sends sends);
    static TitleBar from(std::string_view program, std::string_view term, const char* halvern_title,
                         bool in_tmux, const char* tsl, const char* fsl, Sends sends);

    void show(std::string_view what, std::uint32_t done, std::int64_t now_ms);
    void done();
    bool enabled() const { return enabled_; }

    static constexpr std::int64_t interval_ms = 250;

  private:
    TitleBar() = default;
    void set(std::string_view text);

    std::string program_;
    Sends sends_;
    bool enabled_ = false;
    bool stack_ = false;  // the terminal keeps a stack of titles
    std::string before_, after_;
    bool active_ = false;
    std::int64_t started_ms_ = 0;
    std::int64_t shown_ms_ = 0;
    std::uint32_t done_at_start_ = 0;
};

}  // namespace pc

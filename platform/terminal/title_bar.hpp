// The terminal's title as a progress line for long work: "TRACEL20: memory 1234, 52/s", and
// as the reason while a failure dialog shows: "TRACEL20: FREQ.DAT: Permission denied".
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
//   tell(reason)              the reason, at once and over any progress; control characters
//                             and what is no UTF-8 character shown as "?"
//   told()                    the title before the reason: the progress, or as before the work
//   suspend(), resume()       the program stops (Ctrl-Z): the title as before it for the shell;
//                             it goes on: the program's title again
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
    void tell(std::string_view reason);
    void told();
    void suspend();
    void resume();
    bool enabled() const { return enabled_; }

    static constexpr std::int64_t interval_ms = 250;

  private:
    TitleBar() = default;
    void set(std::string_view text);
    void take();       // the title becomes the program's (pushed where there is a stack)
    void give_back();  // the title before, or the program's name where there is no stack
    bool held() const { return active_ || telling_; }

    std::string program_;
    Sends sends_;
    bool enabled_ = false;
    bool stack_ = false;  // the terminal keeps a stack of titles
    bool utf8_ = true;    // the locale's character set is UTF-8 (else reasons go in ASCII)
    std::string before_, after_;
    bool active_ = false;   // progress shows
    bool telling_ = false;  // a reason shows
    std::string progress_;  // the last progress line
    std::string shown_;     // the text last set
    std::int64_t started_ms_ = 0;
    std::int64_t shown_ms_ = 0;
    std::uint32_t done_at_start_ = 0;
};

}  // namespace pc

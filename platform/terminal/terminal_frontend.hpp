// The front end of a program run in a real terminal: keys from ncurses, the screen model
// shown through the Painter, tones through the SpeakerTone.
//
// Interface summary:
//   next_key()       shows the screen, then blocks in poll() on stdin until a key code waits
//   key_waiting()    the queue, else at every 64th call and at most every 10 ms a
//                    poll(stdin, 0), unless a line wait watched the keyboard meanwhile:
//                    cheap enough for a UART status loop
//   sleep(ms)        shows the screen and really waits; keys typed meanwhile are queued
//   work()           every 30 ms: reads the keys when the terminal was resized (a resize comes
//                    as one), and shows the screen when it changed
//   key_descriptor() stdin; keys_ready() reads what is there into the queue; a character
//                    beyond ASCII becomes its PC code, or nothing (typed_characters.hpp)
//   progress(), progress_done()   the terminal's title (title_bar.hpp)
// Every wait reaches pc::safe_point() (a signal interrupts poll() with EINTR), and a terminal
// that hangs up ends the run as SIGHUP would.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/console/frontend.hpp"
#include "platform/terminal/key_decoding.hpp"
#include "platform/terminal/painter.hpp"
#include "platform/terminal/speaker_tone.hpp"
#include "platform/terminal/title_bar.hpp"
#include "platform/terminal/typed_characters.hpp"

namespace pc {

class TerminalFrontend final : public Frontend {
  public:
    TerminalFrontend();  // ncurses must run already; its SIGWINCH handler is chained
    ~TerminalFrontend() override;
    TerminalFrontend(const TerminalFrontend&) = delete;
    TerminalFrontend& operator=(const TerminalFrontend&) = delete;

    int next_key() override;
    bool key_waiting() override;
    void tone_on(unsigned hertz) override { tone_.on(hertz); }
    void tone_off() override { tone_.off(); }
    void sleep(unsigned milliseconds) override;
    void work() override;
    int key_descriptor() const override;
    void keys_ready() override;
    void keys_watched() override { keys_watched_ = true; }
    void progress(std::string_view what, std::uint32_t done) override;
    void progress_done() override { title_.done(); }

  private:
    void show();
    void wait_for_keys(int timeout_milliseconds);
    void queue(int curses_key);
    KeyCodes decode(int curses_key);  // the DOS codes of a key curses read
    // Ends the run when the terminal hung up: `revents` of stdin, or -1 to look now.
    void hung_up(short revents = -1);

    Painter painter_;
    SpeakerTone tone_;
    TitleBar title_;
    TypedCharacters typed_;
    std::deque<int> keys_;
    std::int64_t last_show_ = 0;  // coarse clock, ms
    std::int64_t last_key_check_ = 0;
    bool keys_watched_ = false;  // a line wait watched the keyboard since the last look
};

}  // namespace pc

// What the console needs from whatever shows the screen and delivers keys.
//
// Two front ends exist: the ncurses terminal (platform/terminal) and the test script
// (script_frontend.hpp). The console, the speaker and the UART talk only to this interface.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Frontend {
  public:
    virtual ~Frontend() = default;

    // Waits for the next DOS key code (an extended key yields 0, then its scan code on the next
    // call). Shows the screen first.
    virtual int next_key() = 0;
    // True when a key code waits; never waits.
    virtual bool key_waiting() = 0;
    // kbhit() answers "none" this many more times without asking key_waiting(): a front end
    // that has just looked sets it, and clears it when a key comes. A status loop asks at
    // every poll, so most of its looks cost a load and a decrement.
    int quiet_looks = 0;

    // The speaker: a tone starts, a delay really waits (keys typed meanwhile stay queued),
    // the tone stops.
    virtual void tone_on(unsigned hertz) = 0;
    virtual void tone_off() = 0;
    virtual void sleep(unsigned milliseconds) = 0;

    // Called during long work by a UART wait, right before it blocks on the line and on
    // key_descriptor(): the terminal shows the screen when it changed and 30 ms have passed
    // since it last did.
    virtual void work() {}

    // A descriptor that becomes readable when keys may have arrived (-1 when there is none),
    // so a blocking wait on the line can watch the keyboard too; keys_ready() is called when
    // poll() reported it readable.
    virtual int key_descriptor() const { return -1; }
    virtual void keys_ready() {}
    // A line wait is about to watch key_descriptor() along with the line: until then the
    // front end need not look at the keyboard itself.
    virtual void keys_watched() {}

    // Long work's progress, shown outside the 80x25 screen where the front end can (the
    // terminal's title): what the work is at ("memory 1234") and how many items are done, for
    // the rate. progress_done() when it has ended.
    virtual void progress(std::string_view /*what*/, std::uint32_t /*done*/) {}
    virtual void progress_done() {}

    // Why a failure dialog shows ("COM1 (/dev/ttyUSB0): in use by another program"), told
    // outside the 80x25 screen where the front end can (the terminal's title) while the dialog
    // is there; reason_done() when it has gone.
    virtual void reason(std::string_view /*text*/) {}
    virtual void reason_done() {}
};

// The front end in use. Until one is set, a front end with no keys that fails loudly is used.
// A status loop asks for it at every poll, so it is a plain load.
namespace detail {
extern Frontend* current_frontend;
}
inline Frontend& frontend() {
    return *detail::current_frontend;
}
void set_frontend(Frontend* frontend);

}  // namespace pc

// The front end of a run without a screen (the command line's actions): the screen model is
// kept but never shown, no key is ever read, nothing opens or touches the terminal.
//
// Long work's progress goes to stderr where stderr is a terminal: one line, redrawn in place a
// few times a second ("TRACEL20: memory 1234, 52/s"); elsewhere nothing (the command line
// writes a start and an end line instead). A key wait is a fault of the program: it is told
// on stderr and the program aborts, where it would wait for ever.
//
// Interface summary:
//   QuietFrontend(program, stderr_terminal)   program: the name the line starts with
//   what(), done()     the progress last told ("memory 0123", records), for the end line
//   clear_line()       the progress line gone from the terminal, so a line can take its place
//   run_without_screen(front, program, last_line)   stdin, stdout and stderr opened on /dev/null
//   where
//                      closed (so no file or port takes their place), the signal handlers
//                      installed, front the front end while program runs, then the orderly
//                      end (platform/signals.hpp); returns program's result. The reports kept
//                      for the exit are written after, those that last_line() ends with left
//                      out, then last_line() (when not empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/frontend.hpp"

namespace pc {

class QuietFrontend final : public Frontend {
  public:
    QuietFrontend(std::string_view program, bool stderr_terminal);

    int next_key() override;
    bool key_waiting() override { return false; }
    void tone_on(unsigned /*hertz*/) override {}
    void tone_off() override {}
    void sleep(unsigned milliseconds) override;
    void progress(std::string_view what, std::uint32_t done) override;
    void progress_done() override { clear_line(); }

    const std::string& what() const { return what_; }
    std::uint32_t done() const { return done_; }
    void clear_line();

    static constexpr std::int64_t interval_ms = 250;

  private:
    std::string program_;
    bool terminal_;
    std::string what_;
    std::uint32_t done_ = 0;
    std::int64_t started_ms_ = -1;
    std::uint32_t done_at_start_ = 0;
    std::int64_t shown_ms_ = -1;
    std::size_t shown_length_ = 0;  // of the line on the terminal now
};

int run_without_screen(QuietFrontend& front, std::int16_t (*program)(),
                       std::string_view (*last_line)());

}  // namespace pc

/*
 * Runs a program without the 80x25 screen: progress is one stderr line rewritten in place, and the
 * closing messages follow once it is erased. run_without_screen swaps the front end in, calls the
 * program, runs the shutdown steps, swaps the former one back and then prints. progress and
 * clear_line share the line's width and last paint time, so other stderr text has to wait for
 * clear_line.
 */
#include "platform/console/quiet_frontend.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/exit_reports.hpp"
#include "platform/message_text.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/shutdown_steps.hpp"
#include "platform/signals.hpp"

namespace pc {
namespace {

void to_stderr(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::int64_t now_ms() {
    return monotonic_now() / nanoseconds_per_millisecond;
}

// A closed standard descriptor would be the number the next open gets: the output file would
// then receive what is meant for stdout, or a port be taken for the keyboard.
void open_closed_standard_descriptors() {
    // Upwards from 0, because open returns the lowest free number, which is then normally fd
    // itself.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

QuietFrontend::QuietFrontend(std::string_view program, bool stderr_terminal)
    : program_(program), terminal_(stderr_terminal) {}

int QuietFrontend::next_key() {
    clear_line();
    to_stderr(program_ + ": a key was awaited without a screen\n");
    std::abort();
}

void QuietFrontend::sleep(unsigned milliseconds) {
    const std::timespec wait{static_cast<std::time_t>(milliseconds / 1000),
                             static_cast<long>(milliseconds % 1000) * 1'000'000L};
    ::nanosleep(&wait, nullptr);  // a signal ends it early, for the safe point after
}

void QuietFrontend::progress(std::string_view what, std::uint32_t done) {
    what_ = what;
    done_ = done;
    if (!terminal_) return;
    const std::int64_t now = now_ms();
    // The first call sets the baseline, so earlier items don't count: 100 at first and 150 two
    // seconds later show as 25/s.
    if (started_ms_ < 0) {
        started_ms_ = now;
        done_at_start_ = done;
    }
    if (shown_ms_ >= 0 && now - shown_ms_ < interval_ms) return;
    shown_ms_ = now;
    const double seconds = static_cast<double>(now - started_ms_) / 1000.0;
    const double rate = seconds > 0 ? (done - done_at_start_) / seconds : 0;
    char line[128];
    const int n =
        std::snprintf(line, sizeof line, "%s: %.*s, %.*f/s", program_.c_str(),
                      static_cast<int>(what.size()), what.data(), rate < 10 ? 1 : 0, rate);
    // snprintf returns the length before truncation, or a negative value on error; the clamp keeps
    // it within the 127 characters that line holds.
    const auto length = static_cast<std::size_t>(std::clamp(n, 0, int{sizeof line} - 1));
    // A shorter line than the one before is padded, so nothing of the old one stays.
    std::string text = "\r" + std::string(line, length);
    if (length < shown_length_) text.append(shown_length_ - length, ' ');
    to_stderr(text);
    shown_length_ = length;
}

void QuietFrontend::clear_line() {
    if (shown_length_ == 0) return;
    to_stderr("\r" + std::string(shown_length_, ' ') + "\r");
    shown_length_ = 0;
    // Lifts the interval limit, so the next progress call paints at once.
    shown_ms_ = -1;
}

int run_without_screen(QuietFrontend& front, std::int16_t (*program)(),
                       std::string_view (*last_line)()) {
    open_closed_standard_descriptors();
    install_signal_handlers();
    Frontend& before = frontend();
    set_frontend(&front);
    const int status = program();
    // Runs while front is still installed, and before the reports are taken, so one added by a
    // shutdown step is printed too.
    run_shutdown();
    set_frontend(&before);
    front.clear_line();
    const bool utf8 = locale_is_utf8();
    const std::string last(last_line());
    for (const auto& text : take_exit_reports()) {
        // A last line "COM1: in use" already ends with the report "in use", which is then skipped.
        if (!last.empty() && last.ends_with(text)) continue;  // told once, last
        to_stderr(text_for_locale(text, utf8) + "\n");
    }
    if (!last.empty()) to_stderr(text_for_locale(last, utf8) + "\n");
    return status;
}

}  // namespace pc

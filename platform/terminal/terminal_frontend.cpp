#include "platform/terminal/terminal_frontend.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/console/screen.hpp"
#include "platform/due_steps.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/signals.hpp"
#include "platform/terminal/curses.hpp"
#include "platform/terminal/key_decoding.hpp"

namespace pc {
namespace {

constexpr std::int64_t show_interval_ms = 30;
constexpr int calls_per_clock_look = 64;
constexpr std::int64_t key_check_interval_ms = 10;

std::int64_t coarse_ms() {
    return coarse_now() / nanoseconds_per_millisecond;
}
std::int64_t precise_ms() {
    return monotonic_now() / nanoseconds_per_millisecond;
}

// Between two shows ncurses holds no output of its own, so the title's bytes go out directly.
void send_to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// ncurses tells of a resize only to a read of the keys (KEY_RESIZE). Its own SIGWINCH handler
// stays in place behind ours, which notes that there is a resize to read, so that long work
// reads the keys when there is one instead of every 30 ms.
volatile std::sig_atomic_t resize_pending = 0;
struct sigaction curses_winch {};

extern "C" void note_resize(int signal_number, siginfo_t* info, void* context) {
    resize_pending = 1;
    if ((curses_winch.sa_flags & SA_SIGINFO) != 0) {
        if (curses_winch.sa_sigaction != nullptr)
            curses_winch.sa_sigaction(signal_number, info, context);
    } else if (curses_winch.sa_handler != SIG_DFL && curses_winch.sa_handler != SIG_IGN) {
        curses_winch.sa_handler(signal_number);
    }
}

}  // namespace

TerminalFrontend::TerminalFrontend() : title_(program_invocation_short_name, send_to_terminal) {
    struct sigaction action {};
    sigaction(SIGWINCH, nullptr, &curses_winch);
    action.sa_sigaction = note_resize;
    action.sa_mask = curses_winch.sa_mask;
    action.sa_flags = (curses_winch.sa_flags & ~SA_RESETHAND) | SA_SIGINFO;
    sigaction(SIGWINCH, &action, nullptr);
}

TerminalFrontend::~TerminalFrontend() {
    sigaction(SIGWINCH, &curses_winch, nullptr);
}

void TerminalFrontend::progress(std::string_view what, std::uint32_t done) {
    title_.show(what, done, coarse_ms());
}

void TerminalFrontend::suspend() {
    tone_.off();
    title_.suspend();
}

void TerminalFrontend::resume() {
    title_.resume();
    painter_.resized();  // what the shell wrote meanwhile is drawn over
    show();
}

int TerminalFrontend::key_descriptor() const {
    return STDIN_FILENO;
}

void TerminalFrontend::show() {
    painter_.show(screen());
    last_show_ = coarse_ms();
}

int TerminalFrontend::next_key() {
    for (;;) {
        safe_point();
        show();
        if (!keys_.empty()) break;
        wait_for_keys(run_due_steps());
    }
    const int code = keys_.front();
    keys_.pop_front();
    return code;
}

bool TerminalFrontend::key_waiting() {
    if (!keys_.empty()) return true;
    // A line wait watches the keyboard itself; this look is for loops that do not wait, and a
    // status loop asks at every poll, so kbhit answers 63 looks of 64 itself, the clock is
    // read (and a signal looked for) at the 64th, and the keyboard looked at every 10 ms.
    quiet_looks = calls_per_clock_look - 1;
    safe_point();
    const std::int64_t now = coarse_ms();
    if (now - last_key_check_ < key_check_interval_ms) return false;
    last_key_check_ = now;
    // A line wait since the last look has watched the keyboard itself (keys_watched).
    if (std::exchange(keys_watched_, false)) return false;
    wait_for_keys(0);
    return !keys_.empty();
}

void TerminalFrontend::sleep(unsigned milliseconds) {
    show();
    const std::int64_t end = precise_ms() + milliseconds;
    for (;;) {
        safe_point();
        const std::int64_t left = end - precise_ms();
        if (left <= 0) return;
        const int due = run_due_steps();
        wait_for_keys(due >= 0 && due < left ? due : static_cast<int>(left));
    }
}

void TerminalFrontend::work() {
    safe_point();
    if (coarse_ms() - last_show_ < show_interval_ms) return;
    // Long work may read no keys; a resize is read as one, and keys typed meanwhile wait in
    // the queue as ever.
    if (resize_pending != 0) keys_ready();
    if (painter_.current(screen())) {
        last_show_ = coarse_ms();
        return;
    }
    show();
}

// Blocks until stdin is readable or the time is up, then reads the keys. A signal ends the
// wait early (EINTR) and reaches the safe point; a resize arrives as a key (KEY_RESIZE).
void TerminalFrontend::wait_for_keys(int timeout_milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, timeout_milliseconds);
    if (ready == 0 || (ready < 0 && errno != EINTR)) return;
    safe_point();
    if (ready > 0) hung_up(input.revents);
    keys_ready();
}

// The terminal is gone: nobody can press a key again, and the run ends as on SIGHUP.
void TerminalFrontend::hung_up(short revents) {
    if (revents < 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        revents = ::poll(&input, 1, 0) > 0 ? input.revents : 0;
    }
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return;
    mark_signal_pending(SIGHUP);
    safe_point();
}

void TerminalFrontend::keys_ready() {
    resize_pending = 0;
    int k = ::getch();
    if (k == ERR) {
        hung_up();  // readable yet without a key: a terminal that hung up reads so
        return;
    }
    for (; k != ERR; k = ::getch()) queue(k);
}

namespace {

constexpr int ctrl_c = 3;
constexpr int ctrl_z = 26;
constexpr int first_high_byte = 0x80;

// The rest of a control sequence that curses did not know (ESC [ ... final byte, ESC O x):
// read and dropped, so that it becomes neither an Esc nor a row of characters. Nothing right
// behind the [ or O: Alt and that key.
KeyCodes sequence_after(int introducer) {
    int next = ::getch();
    if (next == ERR) return decode_meta(introducer);
    if (introducer == '[') {
        while (next >= 0x20 && next <= 0x3F) next = ::getch();  // parameters, intermediates
    }
    return {};
}

}  // namespace

void TerminalFrontend::queue(int curses_key) {
    if (curses_key == KEY_RESIZE) {
        painter_.resized();
        show();
        return;
    }
    if (curses_key == ctrl_c) {
        // The terminal is raw, so Ctrl-C arrives as a key; it ends the program as it ends any
        // terminal program, in the same orderly way as SIGINT (files closed, screen restored).
        mark_signal_pending(SIGINT);
        safe_point();
        return;
    }
    if (curses_key == ctrl_z) {
        // Likewise Ctrl-Z stops it as it stops any full-screen program (SIGTSTP).
        mark_signal_pending(SIGTSTP);
        safe_point();
        return;
    }
    const KeyCodes codes = decode(curses_key);
    // Keys typed while the size message shows are dropped: nobody can see what they would do.
    if (!Painter::fits()) return;
    for (int i = 0; i < codes.count; ++i) keys_.push_back(codes.code[i]);
    if (codes.count > 0) quiet_looks = 0;
}

KeyCodes TerminalFrontend::decode(int curses_key) {
    // A character beyond ASCII arrives as the bytes of the locale's encoding.
    if (curses_key >= first_high_byte && curses_key <= 0xFF) {
        const auto code = typed_.take(static_cast<unsigned char>(curses_key));
        return code ? KeyCodes{{*code, 0}, 1} : KeyCodes{};
    }
    typed_.interrupt();
    KeyCodes codes = decode_curses_key(curses_key);
    if (curses_key > KEY_MAX) {
        const char* name = ::keyname(curses_key);  // Alt with a cursor key: kUP3 and the like
        codes = decode_key_name(name != nullptr ? name : "");
    }
    if (curses_key == key::esc) {
        // A key right behind an Esc came with it: Alt and that key (a lone Esc reaches us only
        // once ncurses has waited its escape delay). A second Esc is a key of its own.
        const int next = ::getch();
        if (next == '[' || next == 'O') {
            codes = sequence_after(next);
        } else if (next >= 0 && next <= 255 && next != key::esc) {
            codes = decode_meta(next);
        } else if (next != ERR) {
            ::ungetch(next);
        }
    }
    return codes;
}

}  // namespace pc

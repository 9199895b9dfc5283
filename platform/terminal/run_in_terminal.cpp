// A program run in the real terminal: ncurses set up as the PC's console, torn down at the end.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/console/frontend.hpp"
#include "platform/exit_reports.hpp"
#include "platform/job_stop.hpp"
#include "platform/shutdown_steps.hpp"
#include "platform/signals.hpp"
#include "platform/terminal/curses.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_frontend.hpp"

// Last: terminfo's header defines macros (lines, columns) that other headers' names would meet.
#include <term.h>

namespace pc {
namespace {

constexpr int escape_delay_ms = 25;  // a lone Esc reaches the program this soon

SCREEN* terminal = nullptr;
std::optional<TerminalFrontend> front;
bool given_back = false;  // stopped: the terminal is as before the program, and the shell's

// The shutdown step: the terminal as it was before the program (normal screen, cursor, modes).
// A program ended while stopped leaves it alone: it was restored when given back, and touching
// it from outside the foreground would stop the program again (SIGTTOU).
void restore_terminal() {
    if (terminal == nullptr) return;
    set_frontend(nullptr);
    if (!given_back) {
        if (front) {
            front->tone_off();
            front->reason_done();
            front->progress_done();  // the title as it was
        }
        endwin();
    }
    delscreen(terminal);
    terminal = nullptr;
}

// A stop (Ctrl-Z): the terminal as before the program while the shell has it, then the
// program's screen again, drawn anew.
void give_terminal() {
    if (terminal == nullptr || !front) return;
    front->suspend();
    endwin();
    given_back = true;
}

void take_terminal() {
    if (terminal == nullptr || !front) return;
    given_back = false;
    front->resume();
}

const char* program_name() {
    return program_invocation_short_name;
}

// A terminal that cannot place the cursor (TERM=dumb, a printing terminal) would show nothing
// of the screens while the keys went on working blind.
bool addresses_cursor() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
    const char* cup = tigetstr("cup");
    const bool addressed = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    return addressed;
}

bool start_curses() {
    std::setlocale(LC_CTYPE, "");  // the glyphs are written in the terminal's own encoding
    if (!addresses_cursor()) return false;
    terminal = newterm(nullptr, stdout, stdin);
    if (terminal == nullptr) return false;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);  // keys are awaited in poll(), then read without waiting
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(escape_delay_ms);
    return true;
}

}  // namespace

int run_in_terminal(std::int16_t (*program)()) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        std::fprintf(stderr, "%s: needs a terminal: standard input and output must be one\n",
                     program_name());
        return 1;
    }
    // Before ncurses starts, so that it leaves these signals to us.
    install_signal_handlers();
    if (!start_curses()) {
        std::fprintf(
            stderr,
            "%s: cannot use this terminal (TERM=%s): a full-screen terminal that can place the "
            "cursor is needed\n",
            program_name(), std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
        return 1;
    }
    front.emplace();
    set_frontend(&*front);
    at_shutdown(restore_terminal);
    at_stop(give_terminal, take_terminal);
    int status = 0;
    try {
        status = program();
    } catch (...) {
        run_shutdown();
        write_exit_reports();
        throw;
    }
    run_shutdown();
    write_exit_reports();
    return status;
}

}  // namespace pc

// A program run in the real terminal: ncurses set up as the PC's console, torn down at the end.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/console/frontend.hpp"
#include "platform/session.hpp"
#include "platform/terminal/curses.hpp"
#include "platform/terminal/terminal.hpp"
#include "platform/terminal/terminal_frontend.hpp"

namespace pc {
namespace {

constexpr int escape_delay_ms = 25;  // a lone Esc reaches the program this soon

SCREEN* terminal = nullptr;
std::optional<TerminalFrontend> front;

// The shutdown step: the terminal as it was before the program (normal screen, cursor, modes).
void restore_terminal() {
    if (terminal == nullptr) return;
    set_frontend(nullptr);
    if (front) {
        front->tone_off();
        front->progress_done();  // the title as it was
    }
    endwin();
    delscreen(terminal);
    terminal = nullptr;
}

const char* program_name() {
    return program_invocation_short_name;
}

bool start_curses() {
    std::setlocale(LC_CTYPE, "");  // the glyphs are written in the terminal's own encoding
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

void write_exit_reports() {
    for (const auto& line : take_exit_reports()) std::fprintf(stderr, "%s\n", line.c_str());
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
        std::fprintf(stderr, "%s: cannot use this terminal (TERM=%s)\n", program_name(),
                     std::getenv("TERM") != nullptr ? std::getenv("TERM") : "");
        return 1;
    }
    front.emplace();
    set_frontend(&*front);
    at_shutdown(restore_terminal);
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

/*
 * Runs the chosen actions one after another without a screen and words what is told of them.
 * run_actions keeps the choice and the front end in file-level state, because the callbacks it
 * passes on take no arguments. run_chosen then works through the profile's actions, stopping at
 * the first failure, and leaves its closing line in last_line for last_words to give. After a
 * signal, tell_signal_end words the end from current and the front end's count instead.
 */
#include "shell/run_actions.hpp"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/com/com_devices.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/console/quiet_frontend.hpp"
#include "platform/exit_reports.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/reasons/failure_reason.hpp"
#include "platform/shutdown_steps.hpp"
#include "platform/signals.hpp"
#include "serial/initialize_port.hpp"
#include "settings/settings.hpp"
#include "shell/command_line.hpp"
#include "shell/message_line.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"

namespace halvern {
namespace {

// A view of the caller's flags, so they must outlive the run; run_chosen reads one for each
// profile action, so the span must be at least that long.
std::span<const bool> chosen_actions;
std::optional<pc::QuietFrontend> front;
const CommandAction* current = nullptr;
MessageLine last_line;

std::string_view last_words() {
    return last_line.view();
}

// "TRACEL20: "
MessageLine from_program() {
    MessageLine line(profile->program);
    line += ": ";
    return line;
}

// "300 memories into FREQ.DAT"
void add_records(MessageLine& line, const CommandAction& a, std::uint32_t records) {
    line += records;
    line += " ";
    line += records == 1 ? a.record : a.records;
    line += " into ";
    line += output_name();
}

void add_end(MessageLine& line, const CommandAction& a, std::uint32_t records) {
    if (!a.records.empty()) {
        add_records(line, a, records);
    } else {
        line += a.summary != nullptr ? a.summary() : "done";
    }
}

void to_stderr(const MessageLine& line) {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.c_str(), line.view().size());
}

// "TRACEL20: downloading from COM1 (/dev/ttyUSB0) into FREQ.DAT"
void tell_start(const CommandAction& a) {
    MessageLine line = from_program();
    line += a.doing;
    line += " ";
    line += pc::com_port_label(pc::com_of_base(static_cast<std::uint16_t>(base)));
    if (!a.records.empty()) {
        line += " into ";
        line += output_name();
    }
    line += "\n";
    to_stderr(line);
}

// The orderly end on a signal: what was done so far is the last line (platform/signals.hpp).
void tell_signal_end() {
    const int s = pc::signal_pending();
    // Without a signal the closing line comes from last_line; before the first action is current,
    // there is no work to tell of.
    if (s == 0 || current == nullptr) return;
    front->clear_line();
    MessageLine line = from_program();
    // An until_stopped action ended by SIGINT skips this and reads like a normal end, "TRACEL20:
    // 300 memories into FREQ.DAT"; another action, with what() giving "memory 1234", gets
    // "TRACEL20: interrupted by SIGINT at memory 1234: 300 memories into FREQ.DAT".
    if (!current->until_stopped || (s != SIGINT && s != SIGTERM)) {
        const char* name = sigabbrev_np(s);
        line += "interrupted by SIG";
        line += name != nullptr ? name : "?";
        if (!front->what().empty()) {
            line += " at ";
            line += front->what();
        }
        if (current->records.empty()) {
            pc::report_at_exit(std::string(line.view()));
            return;
        }
        line += ": ";
    }
    add_records(line, *current, front->done());
    pc::report_at_exit(std::string(line.view()));
}

std::int16_t run_chosen() {
    pc::at_shutdown(tell_signal_end);  // the first step, so it runs last: after the files close
    initialize_port();
    const auto actions = profile->actions;
    bool told = ::isatty(STDERR_FILENO) != 0;  // there, the progress line tells it
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (!chosen_actions[i]) continue;
        const CommandAction& a = actions[i];
        if (!told) tell_start(a);
        // Already true on a terminal and true after the first action, so at most one start line is
        // written, for the first chosen action.
        told = true;
        current = &a;
        if (a.until_stopped) pc::interrupt_ends_work();
        const Done done = a.work();
        // Each action starts the line afresh, so after several only the last one's result is told.
        last_line = from_program();
        if (done.ending == Ending::unanswered) {
            last_line += pc::port_reason(static_cast<std::uint16_t>(base));
            return exit_unreachable;
        }
        if (done.ending == Ending::unwritten) {
            const std::string reason = pc::last_file_failure();
            if (reason.empty()) {
                last_line += output_name();
                last_line += ": not written";
            } else {
                last_line += reason;
            }
            return exit_unwritable;
        }
        add_end(last_line, a, done.records);
    }
    return 0;
}

}  // namespace

int run_actions(std::span<const bool> chosen) {
    std::setlocale(LC_CTYPE, "");  // messages in the locale's encoding, as the screen's are
    chosen_actions = chosen;
    front.emplace(profile->program, ::isatty(STDERR_FILENO) != 0);
    last_line.clear();
    current = nullptr;
    const int status = pc::run_without_screen(*front, run_chosen, last_words);
    // A shutdown step that runs after this finds no action and reports nothing.
    current = nullptr;
    return status;
}

void print_record(const char* line) {
    if (output_to_stdout) return;  // the record itself went there
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    // Flushed per record, so a reader on a pipe gets each line as it is written.
    std::fflush(stdout);
}

}  // namespace halvern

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
#include "platform/files/dos_files.hpp"
#include "platform/reasons/failure_reason.hpp"
#include "platform/session.hpp"
#include "shell/command_line.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"

namespace halvern {
namespace {

std::span<const bool> chosen_actions;
std::optional<pc::QuietFrontend> front;
const CommandAction* current = nullptr;
std::string last_line;

std::string program_name() {
    return std::string(profile->program);
}

std::string port_label() {
    return pc::com_port_label(pc::com_of_base(static_cast<std::uint16_t>(base)));
}

// "300 memories into FREQ.DAT"
std::string records_text(const CommandAction& a, std::uint32_t records) {
    return std::to_string(records) + " " + std::string(records == 1 ? a.record : a.records) +
           " into " + std::string(output_name());
}

std::string end_text(const CommandAction& a, std::uint32_t records) {
    if (!a.records.empty()) return records_text(a, records);
    return a.summary != nullptr ? std::string(a.summary()) : "done";
}

// "TRACEL20: downloading from COM1 (/dev/ttyUSB0) into FREQ.DAT"
void tell_start(const CommandAction& a) {
    std::string line = program_name() + ": " + std::string(a.doing) + " " + port_label();
    if (!a.records.empty()) line += " into " + std::string(output_name());
    line += "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

// The orderly end on a signal: what was done so far is the last line (platform/session.hpp).
void tell_signal_end() {
    const int s = pc::signal_pending();
    if (s == 0 || current == nullptr) return;
    front->clear_line();
    const bool normal = current->until_stopped && (s == SIGINT || s == SIGTERM);
    std::string line = program_name() + ": ";
    if (!normal) {
        const char* name = sigabbrev_np(s);
        line += "interrupted by SIG" + std::string(name != nullptr ? name : "?");
        if (!front->what().empty()) line += " at " + front->what();
        if (current->records.empty()) {
            pc::report_at_exit(line);
            return;
        }
        line += ": ";
    }
    line += records_text(*current, front->done());
    pc::report_at_exit(line);
}

std::string file_reason() {
    const std::string reason = pc::last_file_failure();
    return reason.empty() ? std::string(output_name()) + ": not written" : reason;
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
        told = true;
        current = &a;
        if (a.until_stopped) pc::interrupt_ends_work();
        const Done done = a.work();
        if (done.ending == Ending::unanswered) {
            last_line = program_name() + ": " + pc::port_reason(static_cast<std::uint16_t>(base));
            return exit_unreachable;
        }
        if (done.ending == Ending::unwritten) {
            last_line = program_name() + ": " + file_reason();
            return exit_unwritable;
        }
        last_line = program_name() + ": " + end_text(a, done.records);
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
    const int status = pc::run_without_screen(*front, run_chosen, last_line);
    current = nullptr;
    return status;
}

void print_record(const char* line) {
    if (output_to_stdout) return;  // the record itself went there
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace halvern

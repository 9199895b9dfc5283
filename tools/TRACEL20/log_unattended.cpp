// The command line's --log, for a box that nobody sits at: the logging goes on by itself
// through unplugs and outages of any length. The port is let go and the recorder asked again
// at a calm rate; its loss and its return are one warning line each on stderr (the journal's
// priority prefix where stderr is the journal). Under systemd: READY once the recorder first
// answers, the count and the last frequency as the status, the watchdog told while the work
// goes on (platform/service_manager.hpp). SIGHUP opens the output file again (a rotated file).
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/com/com_devices.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/reasons/failure_reason.hpp"
#include "platform/service_manager.hpp"
#include "platform/signals.hpp"
#include "platform/speaker/speaker.hpp"
#include "serial/retry.hpp"
#include "settings/settings.hpp"
#include "shell/command_line.hpp"
#include "shell/output_file.hpp"
#include "tools/TRACEL20/actions.hpp"
#include "tools/TRACEL20/recorder.hpp"

namespace tracel20 {
namespace {

using halvern::Done;
using halvern::Ending;
using halvern::Outcome;

// A recorder that does not answer is asked again this long after: no busy loop, and back in
// the log within 10 s of its return.
constexpr unsigned retry_after_ms = 5000;

std::FILE* datafile = nullptr;
Logging logging;

// One line on stderr, in one write, at warning priority in the journal.
void warn(const std::string& text) {
    const std::string line = pc::journal_prefix(pc::warning_priority) + "TRACEL20: " + text + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

std::string port_label() {
    return pc::com_port_label(pc::com_of_base(static_cast<std::uint16_t>(halvern::base)));
}

// "logging, 17 frequencies, last 0151.625000 MHz at Sat Mar 02 14:05:09 2002"; a log line is
// the frequency and " MHz" (15 characters), five spaces and the time stamp.
void tell_status(const char* last_line) {
    std::array<char, 128> text{};
    int n =
        std::snprintf(text.data(), text.size(), "logging, %u frequenc%s",
                      static_cast<unsigned>(logging.records), logging.records == 1 ? "y" : "ies");
    if (last_line != nullptr && std::strlen(last_line) > 20) {
        n += std::snprintf(text.data() + n, text.size() - static_cast<std::size_t>(n),
                           ", last %.15s at %s", last_line, last_line + 20);
    }
    pc::service_status({text.data(), static_cast<std::size_t>(n)});
}

void logged(const char* line) {
    halvern::print_record(line);
    tell_status(line);
}

void reopen_datafile() {
    if (datafile != nullptr && !pc::reopen(datafile)) warn(pc::last_file_failure());
}

// One outage, from the first failed request to the first answered frequency request: one line
// tells the loss and one the return, however often the recorder is asked meanwhile.
struct Outage {
    bool lost = false;  // told
    bool back = false;  // the identification answered again: told

    void lose() {
        if (!lost) {
            warn(pc::port_reason(static_cast<std::uint16_t>(halvern::base)) +
                 "; asked again every 5 s");
            pc::service_status("waiting for the recorder on " + port_label());
        }
        lost = true;
    }
    void identified() {
        if (lost && !back) warn("the recorder answers again on " + port_label());
        back = lost;
    }
};

// The port let go, and a calm wait before the recorder is asked again.
void wait_for_retry() {
    pc::let_go_of_ports();
    pc::delay(retry_after_ms);
    pc::safe_point();  // a signal during the wait
    pc::service_alive();
}

// The identification asked for until the recorder answers; false when it was cancelled.
bool identified_at_last(Outage& outage) {
    for (;;) {
        const Outcome identity = identify();
        if (identity == Outcome::cancelled) return false;
        if (identity == Outcome::good) {
            outage.identified();
            return true;
        }
        outage.lose();
        wait_for_retry();
    }
}

Outage outage;

// A recorder that identifies itself but refuses every frequency request stays one outage.
Done log_through_outages(std::FILE* file) {
    datafile = file;
    tell_status(nullptr);
    pc::service_ready();
    Ending ending = Ending::unanswered;
    while (ending == Ending::unanswered) {
        const std::uint64_t answers = logging.answers;
        ending = log_frequencies(file, logging, logged);
        if (ending != Ending::unanswered) break;
        if (logging.answers != answers) outage = {};  // it was back: this loss is news
        outage.lose();
        wait_for_retry();
        if (!identified_at_last(outage)) ending = Ending::quiet;
    }
    datafile = nullptr;
    return {ending, logging.records};
}

}  // namespace

Done log_unattended() {
    pc::on_hangup(reopen_datafile);
    if (!identified_at_last(outage)) return {Ending::quiet};
    return halvern::into_output_file(log_through_outages);
}

}  // namespace tracel20

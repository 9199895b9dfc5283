// Key "4": the recorder's current frequency, asked for without pause; every change is logged
// with the PC's date and time, to the output file and to the log area.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/console/console.hpp"
#include "platform/console/progress.hpp"
#include "platform/console/screen.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/service_manager.hpp"
#include "serial/binary_frame.hpp"
#include "serial/command_codes.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "shell/command_line.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"
#include "tools/TRACEL20/actions.hpp"
#include "tools/TRACEL20/log_line.hpp"
#include "tools/TRACEL20/recorder.hpp"

namespace tracel20 {
namespace {

using halvern::Done;
using halvern::Ending;
using halvern::is;
using halvern::Outcome;
using halvern::packed_byte;
using halvern::read_frequency_command;

// clang-format off
constexpr auto current_reply = halvern::reply_layout(
    is(read_frequency_command),
    packed_byte(), packed_byte(), packed_byte(), packed_byte(), packed_byte());
// clang-format on

// A window cleared in yellow on blue, without a cursor.
void clear_area(int top, int bottom) {
    pc::window(1, top, 80, bottom);
    pc::textcolor(pc::YELLOW);
    pc::textbackground(pc::BLUE);
    pc::clrscr();
    pc::_setcursortype(pc::NOCURSOR);
}

Outcome request_current_frequency() {
    return halvern::request({read_frequency_command}, current_reply);
}

// "logging, 17 frequencies", told at every request: the title shows how many are logged and
// how fast; a service's watchdog hears that the work goes on.
void show_progress(std::uint32_t logged) {
    pc::service_alive();
    std::array<char, 40> text{};
    const int n = std::snprintf(text.data(), text.size(), "logging, %u frequenc%s",
                                static_cast<unsigned>(logged), logged == 1 ? "y" : "ies");
    pc::progress({text.data(), static_cast<std::size_t>(n)}, logged);
}

}  // namespace

Ending log_frequencies(std::FILE* datafile, Logging& logging, void (*logged)(const char* line)) {
    auto& previous_frequency = logging.previous_frequency;
    Text output_string{};
    for (;;) {
        show_progress(logging.records);
        const Outcome outcome = request_current_frequency();
        if (outcome == Outcome::cancelled) return Ending::quiet;
        if (outcome != Outcome::good) return Ending::unanswered;
        ++logging.answers;
        const halvern::FrequencyBytes frequency{halvern::response.data() + 5, 5};
        if (std::equal(frequency.begin(), frequency.end(), previous_frequency.begin())) continue;
        std::copy(frequency.begin(), frequency.end(), previous_frequency.begin());

        const std::time_t lt = std::time(nullptr);
        std::tm local{};
        localtime_r(&lt, &local);
        log_line(output_string, frequency, local);
        // On the disk before the next request: a power cut loses no record shown.
        if (!pc::write_line(datafile, output_string.data()) || !pc::on_disk(datafile)) {
            return Ending::unwritten;
        }
        logged(output_string.data());
        ++logging.records;
    }
}

namespace {

// Where each line goes once it is in the file: the log area, or stdout.
void (*show_logged)(const char* line) = nullptr;

Done log_run(std::FILE* datafile) {
    Logging logging;
    const Ending ending = log_frequencies(datafile, logging, show_logged);
    return {ending, logging.records};
}

void show_in_log_area(const char* line) {
    pc::cprintf("%s\n\r", line);
}

}  // namespace

Done log(void (*logged)(const char* line)) {
    const Outcome identity = identify();
    if (identity != Outcome::good) {
        return {identity == Outcome::cancelled ? Ending::quiet : Ending::unanswered};
    }
    show_logged = logged;
    return halvern::into_output_file(log_run);
}

std::int16_t log_data() {
    halvern::display_footer();
    clear_area(2, 24);
    clear_area(3, 23);  // the log area
    halvern::show_ending(log(show_in_log_area).ending);
    return 0;
}

}  // namespace tracel20

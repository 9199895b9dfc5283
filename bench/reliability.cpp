// Reliability figures: TRACEL20's and RIVDL_20's downloads in-process, their instruments behind
// a line where 1 byte in 1,000 to the PC arrives changed. For each tool, over several seeds:
// the records that came through, the attempts that were retried, the wrong records that got
// through (a digit changed into another digit passes every check these protocols have), the
// records missing, and how the downloads ended (and, for comparison, how they end when the
// instrument answers in no time at all). TRACEL20 downloads 5,000 memories, RIVDL_20 ten
// full banks and a full log (1,000 memories, 1,919 log entries). One row per figure:
// printf '%-60s %14s %14s\n' figure value goal.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/dos_files.hpp"

#include "tests/reliability/tool_run.hpp"

namespace {

using reliability::Dialog;
using reliability::Result;
using reliability::Tool;

constexpr std::uint32_t noise_one_in = 1000;
constexpr std::uint64_t seeds = 5;
// A real instrument takes a moment to answer: 100 status reads, 0.2 ms.
constexpr std::uint32_t answer_time = 100;

struct Totals {
    std::uint64_t records = 0;  // the instrument's, over all runs
    std::uint64_t through = 0;
    std::uint64_t attempts = 0;
    std::uint64_t retries = 0;
    std::uint64_t wrong = 0;
    std::uint64_t missing = 0;
    std::uint64_t unexplained = 0;  // wrong lines that are more than changed digits
    std::uint64_t noisy = 0;
    std::uint64_t sent = 0;
    std::uint64_t complete = 0;
    std::uint64_t failed_at_once = 0;  // COMMUNICATION ERROR where the instrument answers at once
};

void row(const std::string& figure, const std::string& value, const std::string& goal) {
    std::printf("%-60s %14s %14s\n", figure.c_str(), value.c_str(), goal.c_str());
}

void add(Totals& t, Tool tool, const Result& run) {
    const reliability::Tally tally = reliability::tally(tool, run);
    t.records += run.content.size();
    t.through += tally.through;
    t.attempts += run.attempts;
    t.retries += run.retries;
    t.wrong += tally.wrong;
    t.missing += tally.missing;
    t.unexplained += tally.unexplained.size();
    t.noisy += run.faults.noisy;
    t.sent += run.faults.sent;
    t.complete += run.showed(Dialog::complete) ? 1 : 0;
}

void report(const char* tool, std::uint64_t records, const Totals& t) {
    const std::string head = std::string(tool) + " noise 1/1000: ";
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    row(head + "downloads x records", n(seeds) + "x" + n(records), "-");
    row(head + "bytes changed / bytes to the PC", n(t.noisy) + "/" + n(t.sent), "-");
    row(head + "records through / instrument's", n(t.through) + "/" + n(t.records), "-");
    row(head + "attempts retried / made", n(t.retries) + "/" + n(t.attempts), "-");
    row(head + "wrong records through (digit->digit)", n(t.wrong), "-");
    row(head + "records missing", n(t.missing), "-");
    row(head + "wrong records beyond changed digits", n(t.unexplained), "0");
    row(head + "ended with \"Download complete!\"", n(t.complete) + "/" + n(seeds),
        n(seeds) + "/" + n(seeds));
    row(head + "answering at once: COMMUNICATION ERROR", n(t.failed_at_once) + "/" + n(seeds), "-");
}

// Microseconds per record appended to a file on the disk of the temporary directory: each one
// handed to the system at once (pc::write_line), or left to the stream's buffer.
double microseconds_per_record(bool flushed) {
    constexpr int records = 20'000;
    const auto path =
        std::filesystem::temp_directory_path() / ("halvern-records-" + std::to_string(::getpid()));
    std::FILE* file = std::fopen(path.c_str(), "a");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < records; ++i) {
        if (flushed) {
            pc::write_line(file, "\"0145.500000\",00001");
        } else {
            std::fprintf(file, "%s\n", "\"0145.500000\",00001");
        }
    }
    std::fclose(file);
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    std::filesystem::remove(path);
    return spent.count() / records;
}

}  // namespace

int main() {
    Totals tracel20, rivdl_20;
    const auto sweeper = instruments::RivelonContent::generated(
        {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, instruments::rivelon_log_size, 11);
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        instruments::LineFaults faults;
        faults.noise = noise_one_in;
        faults.seed = seed;
        faults.reply_delay = answer_time;
        add(tracel20, Tool::tracel20, reliability::tracel20_download(5000, faults));
        add(rivdl_20, Tool::rivdl_20, reliability::rivdl_20_download(sweeper, faults));
        // An instrument that answers in no time: the in-process line keeps every byte, so the
        // tail of a reply cut short by a changed byte is read by the attempts after it.
        faults.reply_delay = 0;
        const auto failed = [](const Result& r) { return r.showed(Dialog::communication_error); };
        tracel20.failed_at_once += failed(reliability::tracel20_download(5000, faults)) ? 1 : 0;
        rivdl_20.failed_at_once += failed(reliability::rivdl_20_download(sweeper, faults)) ? 1 : 0;
    }
    report("TRACEL20", 5000, tracel20);
    report("RIVDL_20", 1000 + instruments::rivelon_log_size, rivdl_20);
    // Beside a TRACEL20 memory, about 40 ms of exchanges at 9600 bps.
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", microseconds_per_record(true));
    row("record written and handed to the system: us per record", value, "< 100");
    std::snprintf(value, sizeof value, "%.2f", microseconds_per_record(false));
    row("record written into the stream's buffer: us per record", value, "-");
    return 0;
}

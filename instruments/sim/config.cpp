/*
 * Turns the parsed command-line options into a Config and reports names that nobody knows.
 * read_config clears error and hands it to every helper; the checks here write a message only
 * while it is still empty, so they never replace an earlier one. Reading goes on after an error,
 * which means config may be partly filled when read_config returns false.
 */
#include "instruments/sim/config.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace sim {

const std::string_view generic_usage =
    "  --link=PATH        make PATH a symbolic link to the line (removed at exit)\n"
    "  --pace             bytes at the data rate the tool set (10 bits each at 8N1)\n"
    "  --latency=MS       bytes to the tool in bursts at most every MS ms (a USB adapter)\n"
    "  --log=FILE         every burst of bytes and every line change into FILE\n"
    "  --verbose          the same on stderr\n"
    "  --unplug-after=N   pull the cable when the Nth byte comes from the tool\n"
    "  --replug-after=MS  a new line MS ms after unplugging (new path printed, link moved)\n"
    "                     SIGUSR1 unplugs, SIGUSR2 plugs in again\n"
    "  --noise=N          1 in N bytes to the tool arrives changed\n"
    "  --drop=N           1 in N bytes to the tool is lost\n"
    "  --delay-reads=N    every reply starts N status reads (2 us each) later\n"
    "  --delay-ms=MS      every reply starts MS ms later\n"
    "  --silent-after=N   no more replies after the Nth\n"
    "  --garbage=N        N random bytes after every reply\n"
    "  --stale            a stray byte after every reply, waiting for the next exchange\n"
    "  --long-replies     every reply stretched to 40 bytes before its last byte\n"
    "  --seed=S           seed of the random faults (default 1)\n";

namespace {

// unknown_options accepts the generic options from this list, not from generic_usage, so a new
// option belongs in both, and the array size has to grow with it.
constexpr std::array<std::string_view, 17> generic_names{
    "help",         "link",         "pace",  "latency",      "log",         "verbose",
    "unplug-after", "replug-after", "noise", "drop",         "delay-reads", "delay-ms",
    "silent-after", "garbage",      "stale", "long-replies", "seed",
};

// Whole status reads in a millisecond: 500 at the 2 us a read given in the help text.
constexpr std::uint32_t reads_per_ms = 1'000'000 / pc::status_read_nanoseconds;

// A count of at most `max`; absent leaves `target` as it is.
template <typename T>
void count(const Options& options, std::string_view name, T& target, std::string& error,
           long max = std::numeric_limits<std::int32_t>::max()) {
    // The present value of target serves as the default, and the range is checked as a long,
    // before the cast could cut the number short. If error is already set, by this option or an
    // earlier one, target keeps its value.
    long n = options.number(name, static_cast<long>(target), error);
    if (error.empty() && (n < 0 || n > max)) {
        error = "--" + std::string(name) + " must be 0 to " + std::to_string(max);
    }
    if (error.empty()) target = static_cast<T>(n);
}

// For options that are either there or not: "--pace=1" sets the error, though the flag still reads
// as given.
bool flag(const Options& options, std::string_view name, std::string& error) {
    if (options.value(name) && error.empty()) {
        error = "--" + std::string(name) + " takes no value";
    }
    return options.flag(name);
}

std::string text(const Options& options, std::string_view name, std::string& error) {
    if (!options.flag(name)) return {};
    auto value = options.value(name);
    // An absent option has already returned as an empty string without an error; one that is given
    // must have something behind the equals sign.
    if ((!value || value->empty()) && error.empty())
        error = "--" + std::string(name) + " needs a value";
    return value.value_or("");
}

void read_faults(const Options& options, instruments::LineFaults& f, std::string& error) {
    count(options, "noise", f.noise, error);
    count(options, "drop", f.drop, error);
    count(options, "delay-reads", f.reply_delay, error);
    std::uint32_t delay_ms = 0;
    count(options, "delay-ms", delay_ms, error, 60'000);
    // Read after --delay-reads, so a delay in milliseconds replaces one in reads, and 0 leaves
    // that one alone. At 500 reads per ms the limit of 60,000 ms makes 30,000,000 reads, well
    // within 32 bits.
    if (delay_ms) f.reply_delay = static_cast<std::uint32_t>(delay_ms * reads_per_ms);
    count(options, "silent-after", f.silent_after, error);
    count(options, "garbage", f.garbage, error, 1000);
    f.stale = flag(options, "stale", error);
    f.long_replies = flag(options, "long-replies", error);
    count(options, "unplug-after", f.unplug_after, error);
    count(options, "seed", f.seed, error, std::numeric_limits<long>::max());
}

}  // namespace

bool read_config(const Options& options, Config& config, std::string& error) {
    error.clear();
    config.help = options.flag("help");
    config.pace = flag(options, "pace", error);
    count(options, "latency", config.latency_ms, error, 10'000);
    config.link = text(options, "link", error);
    config.log = text(options, "log", error);
    // A file named with --log takes precedence over --verbose, so log must be read before this
    // line.
    if (flag(options, "verbose", error) && config.log.empty()) config.log = "-";
    // Assigned only when the option is given, so an explicit 0 ms is passed on as a request of its
    // own.
    if (options.flag("replug-after")) {
        std::uint32_t ms = 0;
        count(options, "replug-after", ms, error);
        config.replug_after_ms = ms;
    }
    read_faults(options, config.faults, error);
    return error.empty();
}

std::vector<std::string> unknown_options(const Options& options, std::string_view usage) {
    auto in_usage = [usage](const std::string& name) {
        std::string option = "--" + name;
        for (auto at = usage.find(option); at != std::string_view::npos;
             at = usage.find(option, at + 1)) {
            std::size_t after = at + option.size();
            char next = after < usage.size() ? usage[after] : ' ';
            // The name must end here, or a longer option would vouch for its prefix: "--log" is
            // not found in "--log-level". The search then goes on to later places, and the end of
            // the text counts as a space.
            if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-' && next != '_') {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> unknown;
    for (const std::string& name : options.names()) {
        bool generic =
            std::find(generic_names.begin(), generic_names.end(), name) != generic_names.end();
        // The last test keeps a name typed several times from being reported more than once.
        if (!generic && !options.asked(name) && !in_usage(name) &&
            std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
            unknown.push_back(name);
        }
    }
    return unknown;
}

}  // namespace sim

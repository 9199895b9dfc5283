// halvern-sim INSTRUMENT [options]: one simulated instrument on a pseudo-terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "instruments/faults.hpp"
#include "instruments/sim/catalogue.hpp"
#include "instruments/sim/config.hpp"
#include "instruments/sim/server.hpp"
#include "instruments/sim/wire_log.hpp"
#include "package_version.hpp"

namespace {

void print_usage(std::FILE* to) {
    // The texts are string views, so each is printed with an explicit length instead of relying on
    // a terminating zero.
    std::fprintf(to,
                 "usage: halvern-sim INSTRUMENT [options], halvern-sim --help | --version\n"
                 "Serves a simulated HALVERN instrument on a pseudo-terminal and prints the\n"
                 "line's path. Runs until SIGTERM, SIGINT or SIGHUP.\n"
                 "INSTRUMENT: tracelle, rivelon, mardock or kestrine\n\n"
                 "Line options (any instrument):\n%.*s",
                 static_cast<int>(sim::generic_usage.size()), sim::generic_usage.data());
    for (const sim::Served& s : sim::served_instruments()) {
        if (!s.listed) continue;
        const auto& setup = s.setup;
        std::fprintf(to, "\n%.*s options:\n%.*s", static_cast<int>(setup.name.size()),
                     setup.name.data(), static_cast<int>(setup.usage.size()), setup.usage.data());
        if (setup.usage.empty()) std::fprintf(to, "  (none)\n");
    }
}

int fail(const std::string& message) {
    std::fprintf(stderr, "halvern-sim: %s (see halvern-sim --help)\n", message.c_str());
    // Every start-up error leaves through here with exit status 2; once the server has run, its
    // own status is returned instead.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return fail("no INSTRUMENT given");
    if (args[0] == "--help" || args[0] == "-h") {
        print_usage(stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("halvern-sim (%.*s) %.*s\n", static_cast<int>(halvern::package_name.size()),
                    halvern::package_name.data(), static_cast<int>(halvern::package_version.size()),
                    halvern::package_version.data());
        return 0;
    }
    if (args[0].starts_with('-')) return fail("unknown option " + args[0]);
    const sim::Served* served = sim::find_served(args[0]);
    if (!served) return fail("unknown instrument \"" + args[0] + "\"");
    // The instrument name is left out, so it is not taken for a stray argument.
    sim::Options options({args.begin() + 1, args.end()});
    sim::Config config;
    std::string error;
    if (!sim::read_config(options, config, error)) return fail(error);
    // Reached by --help after an instrument name; it comes before the model is made, so bad
    // instrument options do not hide the help.
    if (config.help) {
        print_usage(stdout);
        return 0;
    }
    auto model = served->setup.make(options, error);
    if (!model) return fail(std::string(served->setup.name) + ": " + error);
    if (!options.stray().empty()) return fail("unexpected argument \"" + options.stray()[0] + "\"");
    // This check has to follow the make call, because options the maker knows do not count as
    // unknown. For the same reason, a bad value is reported ahead of a misspelt option.
    if (auto unknown = sim::unknown_options(options, served->setup.usage); !unknown.empty()) {
        return fail("unknown option --" + unknown[0]);
    }
    // The echo belongs to the instrument's bus and comes from the catalogue; it must be set before
    // the wrapper below is built from these faults.
    config.faults.echoes = served->echoes;
    instruments::FaultyInstrument instrument(*model, config.faults);
    sim::WireLog log;
    if (const auto opened = log.open(config.log); !opened) return fail(opened.failure().text);
    // Blocks while the instrument is served; the fault counts noted afterwards therefore cover the
    // whole run.
    int status = sim::Server(instrument, config, log).run();
    log.note(instruments::describe(instrument.counts()));
    instruments::LineFaults injected = config.faults;
    // The bus echo is normal behaviour, so it is cleared in a copy before comparing with the
    // defaults. An echoing instrument with no other fault set thus prints no fault summary.
    injected.echoes = false;
    if (!(injected == instruments::LineFaults{})) {
        std::fprintf(stderr, "halvern-sim: faults: %s\n",
                     instruments::describe(instrument.counts()).c_str());
    }
    return status;
}

// halvern-export FORMAT [-o OUTPUT] FILE...: the tools' files as CSV, CHIRP CSV, GPX or SVG.
#include <cstdio>
#include <string>
#include <vector>

#include "export/options.hpp"
#include "export/run_export.hpp"
#include "export/time_zone.hpp"
#include "package_version.hpp"

// Exit status 2 means the command line was refused, 1 that the help or version text could not be
// flushed; otherwise run_export() supplies it.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    exporter::Options options;
    std::string error;
    if (!exporter::read_options(args, options, error)) {
        std::fprintf(stderr, "halvern-export: %s (see halvern-export --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fwrite(exporter::usage_text.data(), 1, exporter::usage_text.size(), stdout);
        // Flushing here brings out a write error, such as a full disk, while the exit status can
        // still show it.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.version) {
        std::printf("halvern-export (%.*s) %.*s\n", static_cast<int>(halvern::package_name.size()),
                    halvern::package_name.data(), static_cast<int>(halvern::package_version.size()),
                    halvern::package_version.data());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    exporter::TimeZone zone;
    // read_options() refuses only an empty --tz, so a zone that cannot be used is reported here,
    // before the export starts.
    if (options.zoned() && !zone.choose(options.tz, error)) {
        std::fprintf(stderr, "halvern-export: %s (see halvern-export --help)\n", error.c_str());
        return 2;
    }
    return exporter::run_export(options, zone);
}

// halvern-export FORMAT [-o OUTPUT] FILE...: the tools' files as CSV, CHIRP CSV, GPX or SVG.
#include <cstdio>
#include <string>
#include <vector>

#include "export/options.hpp"
#include "export/run_export.hpp"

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
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.version) {
        std::printf("halvern-export %s\n", HALVERN_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return exporter::run_export(options);
}

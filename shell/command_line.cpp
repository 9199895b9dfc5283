#include "shell/command_line.hpp"

#include <cstdio>
#include <string_view>

#include "package_version.hpp"

namespace halvern {
namespace {

constexpr int usage_error = 2;

// What the programs read from their environment, for --help.
constexpr std::string_view environment =
    "Environment:\n"
    "  HALVERN_COM1 ... HALVERN_COM4  the device of COM1 to COM4 (default /dev/ttyS0 ...\n"
    "                                 /dev/ttyS3), or a serial server: rfc2217://HOST:PORT,\n"
    "                                 socket://HOST:PORT\n"
    "  HALVERN_KEEP_PORT              1: a port is held from its first use to the end, not\n"
    "                                 let go at a key wait (DTR and RTS rise once a run)\n"
    "  HALVERN_TRACE                  a file that receives every byte sent and received\n"
    "  HALVERN_TITLE                  0: no progress or error reason in the terminal's title\n";

void print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

void print_help(const Profile& p) {
    print(stdout, "usage: ");
    print(stdout, p.program);
    print(stdout, " [--help | --version]\n");
    print(stdout, p.purpose);
    print(stdout,
          "\nA full-screen program for a terminal of at least 80 columns by 25 rows, driven\n"
          "by single keys from its main menu; without an option it starts at its title "
          "screen.\n\n");
    print(stdout, environment);
    print(stdout, "\nThe manual: man ");
    print(stdout, p.program);
    print(stdout, "\n");
}

void print_version(const Profile& p) {
    print(stdout, p.program);
    print(stdout, " (");
    print(stdout, package_name);
    print(stdout, ") ");
    print(stdout, package_version);
    print(stdout, "\n");
    print(stdout, p.header);  // the program's own name and version, as its header bar has it
    print(stdout, "\n");
}

}  // namespace

int answer_command_line(const Profile& p, int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string_view first = argv[1];
    const bool help = first == "--help" || first == "-h";
    const bool version = first == "--version";
    if (argc == 2 && help) {
        print_help(p);
        return 0;
    }
    if (argc == 2 && version) {
        print_version(p);
        return 0;
    }
    // The first argument the program cannot take: an option it lacks, or anything after one.
    const std::string_view odd = help || version ? argv[2] : argv[1];
    const bool option = !(help || version) && odd.starts_with('-');
    std::fprintf(stderr, "%.*s: %s \"%.*s\" (%.*s --help lists the options)\n",
                 static_cast<int>(p.program.size()), p.program.data(),
                 option ? "unknown option" : "unexpected argument", static_cast<int>(odd.size()),
                 odd.data(), static_cast<int>(p.program.size()), p.program.data());
    return usage_error;
}

}  // namespace halvern

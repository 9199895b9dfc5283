#include "shell/command_line.hpp"

#include <getopt.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "package_version.hpp"
#include "shell/command_settings.hpp"
#include "shell/output_file.hpp"
#include "shell/run_actions.hpp"
#include "shell/shell.hpp"

namespace halvern {
namespace {

constexpr std::size_t max_actions = 4;
constexpr int action_code = 256;   // getopt's value of action i: action_code + i
constexpr int setting_code = 512;  // of a setting: setting_code + its number
constexpr int version_code = 768;

// What the programs read from their environment, for --help.
constexpr std::string_view environment =
    "Environment:\n"
    "  HALVERN_COM1 ... HALVERN_COM4  the device of COM1 to COM4 (default /dev/ttyS0 ...\n"
    "                                 /dev/ttyS3), or a serial server: rfc2217://HOST:PORT,\n"
    "                                 socket://HOST:PORT\n"
    "  HALVERN_TRACE                  a file that receives every byte sent and received\n"
    "  HALVERN_TITLE                  0: no progress or error reason in the terminal's title\n";

constexpr std::string_view exit_statuses =
    "Exit status of an action: 0 done, 2 a wrong command line, 3 the instrument not reached\n"
    "(its reason on stderr), 4 the output file not opened or written, 128 + the signal's\n"
    "number when a signal ended the work";

void print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

std::string option_text(std::string_view name, std::string_view argument) {
    std::string text = "--" + std::string(name);
    if (!argument.empty()) text += " " + std::string(argument);
    return text;
}

std::string settings_text(const Profile& p) {
    std::string text;
    for (const Setting s : p.options) {
        text += " [" + option_text(setting_name(s), setting_argument(s)) + "]";
    }
    return text;
}

// One usage line per action that runs alone; one for those that run together.
void print_usage_lines(const Profile& p) {
    std::string together;
    for (const CommandAction& a : p.actions) {
        const std::string option = option_text(a.name, a.argument);
        if (a.alone) {
            print(stdout,
                  "       " + std::string(p.program) + " " + option + settings_text(p) + "\n");
        } else {
            together += " [" + option + "]";
        }
    }
    if (!together.empty()) {
        print(stdout, "       " + std::string(p.program) + together + settings_text(p) + "\n");
    }
}

void print_column(const std::string& left, std::string_view right) {
    std::string line = "  " + left;
    line += line.size() < 19 ? std::string(20 - line.size(), ' ')
                             : std::string("\n") + std::string(20, ' ');
    print(stdout, line + std::string(right) + "\n");
}

void print_help(const Profile& p) {
    print(stdout, "usage: " + std::string(p.program) + " [--help | --version]\n");
    print_usage_lines(p);
    print(stdout, p.purpose);
    print(stdout,
          "\nA full-screen program for a terminal of at least 80 columns by 25 rows, driven\n"
          "by single keys from its main menu; without an option it starts at its title "
          "screen.\n");
    if (!p.actions.empty()) {
        print(stdout,
              "\nWith an action it runs the menu's action without a screen (for scripts and cron:\n"
              "no terminal needed) and ends:\n");
        for (const CommandAction& a : p.actions)
            print_column(option_text(a.name, a.argument), a.help);
        for (const Setting s : p.options) {
            print_column(option_text(setting_name(s), setting_argument(s)), setting_help(s));
        }
        print(stdout, "\n");
        print(stdout, exit_statuses);
        for (const CommandAction& a : p.actions) {
            if (a.until_stopped)
                print(stdout,
                      " (--" + std::string(a.name) + ": SIGINT and SIGTERM are its end, 0)");
        }
        print(stdout, ".\n");
    }
    print(stdout, "\n");
    print(stdout, environment);
    print(stdout, "\nThe manual: man " + std::string(p.program) + "\n");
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

int usage(const Profile& p, const std::string& text) {
    print(stderr, std::string(p.program) + ": " + text + "\n");
    return exit_usage;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

int unknown(const Profile& p, std::string_view odd, bool option) {
    return usage(p, std::string(option ? "unknown option " : "unexpected argument ") + quoted(odd) +
                        " (" + std::string(p.program) + " --help lists the options)");
}

// getopt's table: the profile's actions, its settings, --help and --version.
using OptionTable = std::array<option, max_actions + 4 + 3>;

OptionTable option_table(const Profile& p) {
    OptionTable table{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < p.actions.size() && i < max_actions; ++i) {
        const CommandAction& a = p.actions[i];
        table[n++] = {a.name.data(), a.argument.empty() ? no_argument : required_argument, nullptr,
                      action_code + static_cast<int>(i)};
    }
    for (const Setting s : p.options) {
        table[n++] = {setting_name(s).data(), required_argument, nullptr,
                      setting_code + static_cast<int>(s)};
    }
    table[n++] = {"help", no_argument, nullptr, 'h'};
    table[n++] = {"version", no_argument, nullptr, version_code};
    return table;
}

// The option getopt's value stands for, as it is typed: "--rate".
std::string option_of(const Profile& p, int code) {
    if (code >= setting_code)
        return "--" + std::string(setting_name(static_cast<Setting>(code - setting_code)));
    if (code >= action_code)
        return "--" + std::string(p.actions[static_cast<std::size_t>(code - action_code)].name);
    return "--help";
}

std::string allowed_for(const Profile& p, int code) {
    if (code >= setting_code) return allowed_values(static_cast<Setting>(code - setting_code));
    return std::string(p.actions[static_cast<std::size_t>(code - action_code)].allowed);
}

// The actions and settings of a command line, the settings set on the way.
int take_command_line(const Profile& p, int argc, char** argv,
                      std::array<bool, max_actions>& chosen) {
    const OptionTable table = option_table(p);
    std::string first_setting;
    optind = 0;  // a fresh scan (the GNU way), whatever ran before
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, ":h", table.data(), nullptr);
        if (code == -1) break;
        if (code == '?') {
            if (optopt >= action_code) return usage(p, option_of(p, optopt) + " takes no value");
            return unknown(p, argv[optind - 1], true);
        }
        if (code == ':') {
            return usage(p, option_of(p, optopt) + " needs a value: " + allowed_for(p, optopt));
        }
        if (code == 'h' || code == version_code) return unknown(p, argv[optind - 1], false);
        const std::string_view value = optarg != nullptr ? optarg : "";
        if (code >= setting_code) {
            if (!take_setting(static_cast<Setting>(code - setting_code), value)) {
                return usage(p, option_of(p, code) + " " + quoted(value) +
                                    " is not allowed; allowed: " + allowed_for(p, code));
            }
            if (first_setting.empty()) first_setting = option_of(p, code);
            continue;
        }
        const auto i = static_cast<std::size_t>(code - action_code);
        const CommandAction& a = p.actions[i];
        if (a.take != nullptr && !a.take(value)) {
            return usage(p, option_of(p, code) + " " + quoted(value) +
                                " is not allowed; allowed: " + std::string(a.allowed));
        }
        chosen[i] = true;
    }
    if (optind < argc) return unknown(p, argv[optind], false);
    std::string given;
    std::string names;
    bool alone = false;
    int count = 0;
    for (std::size_t i = 0; i < p.actions.size(); ++i) {
        names += (i == 0                      ? ""
                  : i + 1 == p.actions.size() ? " or "
                                              : ", ") +
                 option_of(p, action_code + static_cast<int>(i));
        if (!chosen[i]) continue;
        given += (count++ == 0 ? "" : " and ") + option_of(p, action_code + static_cast<int>(i));
        alone = alone || p.actions[i].alone;
    }
    if (count == 0) return usage(p, first_setting + " needs an action: " + names);
    if (alone && count > 1) return usage(p, given + " cannot be given together");
    return -1;
}

}  // namespace

int answer_command_line(const Profile& p, int argc, char** argv) {
    if (argc < 2) return -1;
    use_profile(p);  // the help tells the profile's defaults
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
    if (help || version) return unknown(p, argv[2], false);
    set_defaults();
    output_to_stdout = false;  // a setting of the command line's own, from its default too
    std::array<bool, max_actions> chosen{};
    if (const int status = take_command_line(p, argc, argv, chosen); status >= 0) return status;
    return run_actions(chosen);
}

}  // namespace halvern

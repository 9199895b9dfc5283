/*
 * Answers a command line without opening the screen and hands the chosen actions to run_actions.
 * answer_command_line selects the profile, answers a lone --help or --version, and otherwise
 * resets the settings before take_command_line scans the arguments. That scan stores each setting
 * in the program-wide variables at once but only marks the actions, so none runs until the whole
 * line has passed check_actions. From the scan, 0 or more is an exit status to return and a
 * negative value means go on. Wrong input ends in usage(), which writes one line to stderr.
 */
#include "shell/command_line.hpp"

#include <getopt.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "package_version.hpp"
#include "shell/command_settings.hpp"
#include "shell/output_file.hpp"
#include "shell/run_actions.hpp"
#include "shell/shell.hpp"

namespace halvern {
namespace {

constexpr std::size_t max_actions = 4;
// The ranges start above 255 so that no code equals a character getopt returns, such as 'h', '?'
// or ':'.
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

// Ends without a full stop, because print_help appends a clause for each action that runs until
// stopped and only then closes the sentence.
constexpr std::string_view exit_statuses =
    "Exit status of an action: 0 done, 2 a wrong command line, 3 the instrument not reached\n"
    "(its reason on stderr), 4 the output file not opened or written, 128 + the signal's\n"
    "number when a signal ended the work";

void print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

void add_option(MessageLine& line, std::string_view name, std::string_view argument) {
    line += "--";
    line += name;
    if (!argument.empty()) {
        line += " ";
        line += argument;
    }
}

void add_settings(MessageLine& line, const Profile& p) {
    for (const Setting s : p.options) {
        line += " [";
        add_option(line, setting_name(s), setting_argument(s));
        line += "]";
    }
}

// One usage line per action that runs alone; one for those that run together.
void print_usage_lines(const Profile& p) {
    // Stays empty when every action runs alone or there is none; then no shared line is printed.
    MessageLine together;
    for (const CommandAction& a : p.actions) {
        if (!a.alone) {
            together += " [";
            add_option(together, a.name, a.argument);
            together += "]";
            continue;
        }
        // Seven blanks, the width of "usage: ", so that the program names stand under each other.
        MessageLine line("       ");
        line += p.program;
        line += " ";
        add_option(line, a.name, a.argument);
        add_settings(line, p);
        line += "\n";
        print(stdout, line.view());
    }
    if (together.empty()) return;
    MessageLine line("       ");
    line += p.program;
    line += together.view();
    add_settings(line, p);
    line += "\n";
    print(stdout, line.view());
}

// "  --rate BPS        the data rate ...": the text from column 21, on a line of its own
// when the option is longer.
void print_column(const MessageLine& left, std::string_view right) {
    constexpr std::size_t column = 20;
    MessageLine line("  ");
    line += left.view();
    const std::size_t used = line.view().size();
    constexpr std::string_view blanks = "                    ";
    // At least two blanks separate option and text. "--rate BPS" with its two leading blanks uses
    // 12, so 8 follow; 18 used still fits, while 19 moves the text to the next line behind 20
    // blanks. `blanks` has to be at least as long as `column`.
    if (used < column - 1) {
        line += blanks.substr(0, column - used);
    } else {
        line += "\n";
        line += blanks;
    }
    line += right;
    line += "\n";
    print(stdout, line.view());
}

// Needs use_profile(p) to have run, since add_setting_help reads the defaults through the global
// profile and not through p.
void print_help(const Profile& p) {
    print(stdout, "usage: ");
    print(stdout, p.program);
    print(stdout, " [--help | --version]\n");
    print_usage_lines(p);
    print(stdout, p.purpose);
    print(stdout,
          "\nA full-screen program for a terminal of at least 80 columns by 25 rows, driven\n"
          "by single keys from its main menu; without an option it starts at its title "
          "screen.\n");
    if (!p.actions.empty()) {
        print(stdout,
              "\nWith an action it runs the menu's action without a screen (for scripts and "
              "cron:\nno terminal needed) and ends:\n");
        for (const CommandAction& a : p.actions) {
            MessageLine option;
            add_option(option, a.name, a.argument);
            print_column(option, a.help);
        }
        for (const Setting s : p.options) {
            MessageLine option;
            add_option(option, setting_name(s), setting_argument(s));
            MessageLine help;
            add_setting_help(help, s);
            print_column(option, help.view());
        }
        print(stdout, "\n");
        print(stdout, exit_statuses);
        for (const CommandAction& a : p.actions) {
            if (!a.until_stopped) continue;
            print(stdout, " (--");
            print(stdout, a.name);
            print(stdout, ": SIGINT and SIGTERM are its end, 0)");
        }
        print(stdout, ".\n");
    }
    print(stdout, "\n");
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

int usage(const Profile& p, const MessageLine& text) {
    MessageLine line(p.program);
    line += ": ";
    line += text.view();
    line += "\n";
    print(stderr, line.view());
    return exit_usage;
}

void add_quoted(MessageLine& line, std::string_view text) {
    line += "\"";
    line += text;
    line += "\"";
}

int unknown(const Profile& p, std::string_view odd, bool option) {
    MessageLine text(option ? "unknown option " : "unexpected argument ");
    add_quoted(text, odd);
    text += " (";
    text += p.program;
    text += " --help lists the options)";
    return usage(p, text);
}

// getopt's table: the profile's actions, its settings, --help and --version.
using OptionTable = std::array<option, max_actions + 4 + 3>;

OptionTable option_table(const Profile& p) {
    // Zero-filled first, because getopt_long stops at an all-zero entry. Four actions, four
    // settings, help and version take ten of the eleven places, so the last stays zero; a fifth
    // setting needs a larger table.
    OptionTable table{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < p.actions.size() && i < max_actions; ++i) {
        const CommandAction& a = p.actions[i];
        // getopt reads the name as a C string, so the view's data() must end in NUL, as a string
        // literal's does. The second action, i = 1, gets the value 257.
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
void add_option_of(MessageLine& line, const Profile& p, int code) {
    line += "--";
    // Tested before action_code, as a setting's code passes that test too: 514 is setting 2, the
    // rate, and 257 is action 1.
    if (code >= setting_code) {
        line += setting_name(static_cast<Setting>(code - setting_code));
    } else if (code >= action_code) {
        line += p.actions[static_cast<std::size_t>(code - action_code)].name;
    } else {
        line += "help";
    }
}

void add_allowed_for(MessageLine& line, const Profile& p, int code) {
    if (code >= setting_code) {
        add_allowed_values(line, static_cast<Setting>(code - setting_code));
    } else {
        // The code must be at least action_code here; a smaller one would wrap round to a huge
        // index.
        line += p.actions[static_cast<std::size_t>(code - action_code)].allowed;
    }
}

int option_fails(const Profile& p, int code, std::string_view what) {
    MessageLine text;
    add_option_of(text, p, code);
    text += what;
    return usage(p, text);
}

// A rate of 1000 gives: --rate "1000" is not allowed; allowed: 9600, 4800, 2400, 1200 or 300.
int refused(const Profile& p, int code, std::string_view value) {
    MessageLine text;
    add_option_of(text, p, code);
    text += " ";
    add_quoted(text, value);
    text += " is not allowed; allowed: ";
    add_allowed_for(text, p, code);
    return usage(p, text);
}

// An action given with none, or with others it cannot run beside.
int check_actions(const Profile& p, const std::array<bool, max_actions>& chosen,
                  int first_setting) {
    // Both lists are built in one pass: `names` holds every action, for the message that one is
    // missing, and `given` just the chosen ones, for the message that they clash.
    MessageLine given;
    MessageLine names;
    bool alone = false;
    int count = 0;
    for (std::size_t i = 0; i < p.actions.size(); ++i) {
        const int code = action_code + static_cast<int>(i);
        if (i > 0) names += i + 1 == p.actions.size() ? " or " : ", ";
        add_option_of(names, p, code);
        if (!chosen[i]) continue;
        if (count++ > 0) given += " and ";
        add_option_of(given, p, code);
        // One action that runs alone is enough to refuse a combination. The same action typed
        // twice is a single flag in `chosen` and counts once.
        alone = alone || p.actions[i].alone;
    }
    // Kept apart from -1 because the message quotes an argument, and argv is at hand only in the
    // caller.
    if (count == 0 && first_setting == 0) return -2;  // nothing but "--"
    if (count == 0) {
        MessageLine text;
        add_option_of(text, p, first_setting);
        text += " needs an action: ";
        text += names.view();
        return usage(p, text);
    }
    if (alone && count > 1) {
        given += " cannot be given together";
        return usage(p, given);
    }
    return -1;
}

// The actions and settings of a command line, the settings set on the way.
int take_command_line(const Profile& p, int argc, char** argv,
                      std::array<bool, max_actions>& chosen) {
    const OptionTable table = option_table(p);
    // The code of the first setting given, for the message that it needs an action; 0 can mean
    // none because setting codes start at 512.
    int first_setting = 0;
    optind = 0;  // a fresh scan (the GNU way), whatever ran before
    opterr = 0;
    for (;;) {
        // The leading colon makes getopt return ':' for a missing value instead of '?', so the two
        // cases get different messages.
        const int code = getopt_long(argc, argv, ":h", table.data(), nullptr);
        if (code == -1) break;
        if (code == '?') {
            // When a long option is given a value it does not take, getopt leaves that option's
            // code in optopt; for an unknown long option it leaves 0.
            if (optopt >= action_code) return option_fails(p, optopt, " takes no value");
            return unknown(p, argv[optind - 1], true);
        }
        if (code == ':') {
            MessageLine what(" needs a value: ");
            add_allowed_for(what, p, optopt);
            return option_fails(p, optopt, what.view());
        }
        // Help and version are answered only as the sole argument, so here they are out of place.
        if (code == 'h' || code == version_code) return unknown(p, argv[optind - 1], false);
        const std::string_view value = optarg != nullptr ? optarg : "";
        if (code >= setting_code) {
            // Stored at once, so of two --rate options the later one wins.
            if (!take_setting(static_cast<Setting>(code - setting_code), value)) {
                return refused(p, code, value);
            }
            if (first_setting == 0) first_setting = code;
            continue;
        }
        const auto i = static_cast<std::size_t>(code - action_code);
        const CommandAction& a = p.actions[i];
        // With a null `take` the value is not checked here.
        if (a.take != nullptr && !a.take(value)) return refused(p, code, value);
        chosen[i] = true;
    }
    if (optind < argc) return unknown(p, argv[optind], false);
    const int status = check_actions(p, chosen, first_setting);
    return status == -2 ? unknown(p, argv[argc - 1], false) : status;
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
    // With further arguments behind a leading --help or --version, the second argument is reported
    // as the unexpected one.
    if (help || version) return unknown(p, argv[2], false);
    // Has to come before the scan, whose settings it would otherwise overwrite.
    set_defaults();
    output_to_stdout = false;  // a setting of the command line's own, from its default too
    std::array<bool, max_actions> chosen{};
    if (const int status = take_command_line(p, argc, argv, chosen); status >= 0) return status;
    return run_actions(chosen);
}

}  // namespace halvern

/*
 * Turns the command line into Options, or into an error text when something is wrong.
 * read_arguments() goes through the arguments once, sets options as it meets them and collects the
 * bare words. Only then does check_words() take the format from the first word, because an option
 * may stand before the format it depends on. Arguments carries the words, and whether --limit and
 * --tz were given, from one to the other. Help and version skip the second step.
 */
#include "export/options.hpp"

#include <array>
#include <cstdlib>

namespace exporter {
namespace {

constexpr std::array<std::string_view, 4> formats{"csv", "chirp", "gpx", "svg"};

bool known_format(std::string_view name) {
    for (std::string_view f : formats) {
        if (f == name) return true;
    }
    return false;
}

bool read_limit(const std::string& text, long& limit) {
    // At most nine digits keep the value under 1,000,000,000, which fits any long, so strtol
    // cannot overflow. "0" passes the digit check and is refused by the last line.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    limit = std::strtol(text.c_str(), nullptr, 10);
    return limit > 0;
}

// What the arguments hold beside the options they set.
struct Arguments {
    std::vector<std::string> words;  // FORMAT and the FILEs
    // Kept apart from the values, so that check_words() can refuse an option given for the wrong
    // format whatever its value is.
    bool limit_given = false;
    bool tz_given = false;
};

// An option with a value: "--name=value", "-oVALUE", or the name alone (its value the next
// argument); `has_value` tells whether the value came with it.
struct Valued {
    std::string name;
    std::string value;
    bool has_value = false;
};

Valued split_option(const std::string& a) {
    // Splits at the first '=', so a value may hold more of them: "--output=a=b" names the file
    // "a=b". After a short -o it is no separator: "-o=x" names the file "=x".
    if (const std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
        return {a.substr(0, eq), a.substr(eq + 1), true};
    }
    if (a.size() > 2 && a.rfind("-o", 0) == 0) return {"-o", a.substr(2), true};
    return {a, {}, false};
}

bool set_valued(const Valued& v, Options& o, Arguments& given, std::string& error) {
    if (v.name == "--limit") {
        if (!read_limit(v.value, o.limit)) {
            error = "--limit wants a whole number from 1 up, not \"" + v.value + "\"";
            return false;
        }
        given.limit_given = true;
    } else if (v.name == "--tz") {
        if (v.value.empty()) {
            error = "--tz needs a zone (an IANA name such as Europe/Berlin, or +HH:MM)";
            return false;
        }
        o.tz = v.value;
        given.tz_given = true;
    } else {
        // Only -o and --output get here, since read_arguments() has refused other names.
        if (v.value.empty()) {
            error = v.name + " needs a file name";
            return false;
        }
        o.output = v.value;
    }
    return true;
}

// Options may stand anywhere; "--" ends them; "-" alone is a file (standard input). --help
// and --version end the reading.
bool read_arguments(const std::vector<std::string>& args, Options& o, Arguments& given,
                    std::string& error) {
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            given.words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            // Arguments after this one are not looked at, but an error in an earlier one has
            // already been reported.
            return true;
        }
        if (a == "--version") {
            o.version = true;
            return true;
        }
        if (a == "--skip-bad") {
            o.skip_bad = true;
            continue;
        }
        Valued v = split_option(a);
        if (v.name != "-o" && v.name != "--output" && v.name != "--limit" && v.name != "--tz") {
            error = "unknown option " + v.name;
            return false;
        }
        // Tests has_value and not for an empty value, so that "--tz=" is refused as empty and does
        // not take the next argument.
        if (!v.has_value) {
            if (i + 1 >= args.size()) {
                error = v.name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "-o --tz" names the file "--tz".
            v.value = args[++i];
        }
        if (!set_valued(v, o, given, error)) return false;
    }
    return true;
}

// FORMAT, the options that only some formats take, and at least one FILE.
bool check_words(const Arguments& given, Options& o, std::string& error) {
    if (given.words.empty()) {
        error = "no FORMAT given (csv, chirp, gpx or svg)";
        return false;
    }
    o.format = given.words[0];
    if (!known_format(o.format)) {
        error = "unknown FORMAT \"" + o.format + "\" (csv, chirp, gpx or svg)";
        return false;
    }
    if (given.limit_given && o.format != "chirp") {
        error = "--limit is for the chirp format only";
        return false;
    }
    if (given.tz_given && !o.zoned()) {
        error = "--tz is for the csv and gpx formats only (the others show times as recorded)";
        return false;
    }
    // The words after FORMAT are the files, kept in the order given.
    o.files.assign(given.words.begin() + 1, given.words.end());
    if (o.files.empty()) {
        error = "no FILE given (- for standard input)";
        return false;
    }
    return true;
}

}  // namespace

bool read_options(const std::vector<std::string>& args, Options& o, std::string& error) {
    Arguments given;
    if (!read_arguments(args, o, given, error)) return false;
    if (o.help || o.version) return true;
    return check_words(given, o, error);
}

}  // namespace exporter

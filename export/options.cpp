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
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    limit = std::strtol(text.c_str(), nullptr, 10);
    return limit > 0;
}

}  // namespace

// Options may stand anywhere; "--" ends them; "-" alone is a file (standard input).
bool read_options(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool options_end = false;
    std::vector<std::string> words;
    bool limit_given = false;
    bool tz_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_end || a == "-" || a.empty() || a[0] != '-') {
            words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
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
        std::string name = a;
        std::string value;
        bool has_value = false;
        if (const std::size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        } else if (a.size() > 2 && a.rfind("-o", 0) == 0) {
            name = "-o";
            value = a.substr(2);
            has_value = true;
        }
        if (name != "-o" && name != "--output" && name != "--limit" && name != "--tz") {
            error = "unknown option " + name;
            return false;
        }
        if (!has_value) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (name == "--limit") {
            if (!read_limit(value, o.limit)) {
                error = "--limit wants a whole number from 1 up, not \"" + value + "\"";
                return false;
            }
            limit_given = true;
        } else if (name == "--tz") {
            if (value.empty()) {
                error = "--tz needs a zone (an IANA name such as Europe/Berlin, or +HH:MM)";
                return false;
            }
            o.tz = value;
            tz_given = true;
        } else {
            if (value.empty()) {
                error = name + " needs a file name";
                return false;
            }
            o.output = value;
        }
    }
    if (words.empty()) {
        error = "no FORMAT given (csv, chirp, gpx or svg)";
        return false;
    }
    o.format = words[0];
    if (!known_format(o.format)) {
        error = "unknown FORMAT \"" + o.format + "\" (csv, chirp, gpx or svg)";
        return false;
    }
    if (limit_given && o.format != "chirp") {
        error = "--limit is for the chirp format only";
        return false;
    }
    if (tz_given && !o.zoned()) {
        error = "--tz is for the csv and gpx formats only (the others show times as recorded)";
        return false;
    }
    o.files.assign(words.begin() + 1, words.end());
    if (o.files.empty()) {
        error = "no FILE given (- for standard input)";
        return false;
    }
    return true;
}

}  // namespace exporter

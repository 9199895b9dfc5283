#include "export/run_export.hpp"

#include <cstdio>
#include <memory>

#include "export/calendar.hpp"
#include "export/format.hpp"
#include "export/line_reader.hpp"
#include "export/output_file.hpp"
#include "export/parse_record.hpp"
#include "platform/failure.hpp"

namespace exporter {
namespace {

constexpr long shown_errors = 20;  // then only how many more

struct Input {
    std::string name;
    std::FILE* stream = nullptr;
};

void close_inputs(std::vector<Input>& inputs) {
    for (Input& in : inputs) {
        // Standard input was not opened here, so it is left open.
        if (in.stream && in.stream != stdin) std::fclose(in.stream);
        in.stream = nullptr;
    }
}

bool open_inputs(const std::vector<std::string>& names, std::vector<Input>& inputs) {
    for (const std::string& name : names) {
        std::FILE* stream = name == "-" ? stdin : std::fopen(name.c_str(), "r");
        if (!stream) {
            std::fprintf(stderr, "halvern-export: %s\n", pc::errno_failure_of(name).text.c_str());
            close_inputs(inputs);
            return false;
        }
        inputs.push_back({name, stream});
    }
    return true;
}

std::unique_ptr<Format> make_format(const Options& o, const TimeZone& zone, std::FILE* out) {
    Settings settings{o.files, o.limit, zone};
    if (o.format == "chirp") return make_chirp(out, settings);
    if (o.format == "gpx") return make_gpx(out, settings);
    if (o.format == "svg") return make_svg(out, settings);
    // Any other format name ends up as csv, so a new format needs its own test above.
    return make_csv(out, settings);
}

// The result can point into name, so name must outlive it.
const char* shown_name(const std::string& name) {
    return name == "-" ? "<stdin>" : name.c_str();
}

void warn_weekday(const char* file, long line, const Record& r) {
    static constexpr const char* days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    char date[24];
    *put_iso(date, r.time) = '\0';
    // Cuts the ISO text after its first ten characters, the date.
    date[10] = '\0';
    std::fprintf(stderr, "%s:%ld: warning: the line says %s, but %s was a %s\n", file, line,
                 days[r.time.weekday], date,
                 days[weekday_of(r.time.year, r.time.month, r.time.day)]);
}

struct Tally {
    long bad = 0;       // lines refused
    long records = 0;   // lines that are records
    long exported = 0;  // records the format took
};

// Every line of one input; false on a read error. Once a line is bad, no more records go to
// the format unless bad lines are skipped.
bool read_input(const Input& in, Format& format, bool skip_bad, Tally& tally) {
    LineReader reader(in.stream);
    const char* file = shown_name(in.name);
    std::string_view line;
    bool too_long = false;
    Record record;
    while (reader.next(line, too_long)) {
        std::string wrong =
            too_long ? "longer than any record of the tools" : parse_record(line, record);
        if (!wrong.empty()) {
            if (++tally.bad <= shown_errors) {
                std::fprintf(stderr, "%s:%ld: %s\n", file, reader.number(), wrong.c_str());
            }
            continue;
        }
        ++tally.records;
        if (weekday_disagrees(record)) warn_weekday(file, reader.number(), record);
        if (tally.bad == 0 || skip_bad)
            tally.exported += format.add({in.name, reader.number()}, record);
    }
    if (reader.failed()) {
        std::fprintf(stderr, "halvern-export: %s: %s\n", file, reader.failure().text.c_str());
        return false;
    }
    return true;
}

}  // namespace

int run_export(const Options& o, const TimeZone& zone) {
    std::vector<Input> inputs;
    if (!open_inputs(o.files, inputs)) return 1;
    OutputFile output;
    if (const auto opened = output.open(o.output); !opened) {
        std::fprintf(stderr, "halvern-export: %s\n", opened.failure().text.c_str());
        close_inputs(inputs);
        return 1;
    }
    auto format = make_format(o, zone, output.stream());
    Tally tally;
    bool read_all = true;
    for (const Input& in : inputs)
        read_all = read_input(in, *format, o.skip_bad, tally) && read_all;
    close_inputs(inputs);
    if (tally.bad > shown_errors) {
        std::fprintf(stderr, "halvern-export: %ld more bad lines not shown\n",
                     tally.bad - shown_errors);
    }
    if (o.skip_bad && tally.bad > 0) {
        std::fprintf(stderr, "halvern-export: %ld bad %s left out\n", tally.bad,
                     tally.bad == 1 ? "line" : "lines");
    }
    const bool nothing = read_all && (tally.bad == 0 || o.skip_bad) && tally.exported == 0;
    if (nothing && tally.records == 0) {
        std::fprintf(stderr, "halvern-export: no record in the input\n");
    } else if (nothing) {  // only gpx leaves records out
        std::fprintf(stderr,
                     "halvern-export: no record with a position (only RIVDL_20's records have "
                     "one)\n");
    }
    if ((tally.bad > 0 && !o.skip_bad) || !read_all || nothing) {
        if (!o.output.empty()) {
            std::fprintf(stderr, "halvern-export: %s not written\n", o.output.c_str());
        }
        output.discard();
        return 1;
    }
    if (!format->finish()) return 1;
    if (const auto committed = output.commit(); !committed) {
        std::fprintf(stderr, "halvern-export: %s\n", committed.failure().text.c_str());
        return 1;
    }
    return 0;
}

}  // namespace exporter

// halvern-export's command line: FORMAT [-o OUTPUT] [--limit N] [--tz ZONE] [--skip-bad] FILE...
//
// Interface summary:
//   Options             what was asked
//   read_options(args, options, error)   false with the reason (a usage error, status 2)
//   usage_text          what --help prints
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exporter {

struct Options {
    bool help = false;
    bool version = false;
    std::string format;
    std::string output;  // "" standard output
    long limit = -1;
    bool skip_bad = false;  // bad lines told and left out, the rest exported
    std::string tz;         // csv, gpx: the records' zone; "" the computer's
    std::vector<std::string> files;

    bool zoned() const { return format == "csv" || format == "gpx"; }  // times with an offset
};

bool read_options(const std::vector<std::string>& args, Options& options, std::string& error);

constexpr std::string_view usage_text =
    "usage: halvern-export FORMAT [-o OUTPUT] FILE...\n"
    "Reads the files TRACEL20, RIVDL_20 and MARDOCK write (FREQ.DAT, MEMORY.TXT; any mix of\n"
    "their records, FILE - for standard input) and writes them as FORMAT:\n"
    "  csv     one row per record: source, line, kind, bank, number, frequency_mhz, count,\n"
    "          mh, ms, ml, ls, time (ISO 8601 with its UTC offset), latitude, longitude\n"
    "  chirp   CHIRP's generic CSV: one memory per distinct frequency, most heard first\n"
    "  gpx     GPX 1.1: a waypoint for every RIVDL_20 record, named by its frequency\n"
    "  svg     a picture: frequency against time, counts per frequency, positions\n"
    "Options:\n"
    "  -o, --output OUTPUT  write OUTPUT (it appears only when the whole export succeeded)\n"
    "                       instead of standard output\n"
    "  --limit N            chirp: only the N most heard frequencies\n"
    "  --tz ZONE            csv, gpx: the zone of the clocks that wrote the times (an IANA\n"
    "                       name such as Europe/Berlin, or +HH:MM); default this computer's\n"
    "  --skip-bad           tell the bad lines and leave them out, export the rest\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "Exit status: 0 done, 1 a bad line (without --skip-bad), no record to export, or a file\n"
    "that cannot be read or written (FILE:LINE and the reason on standard error), 2 a wrong\n"
    "command line.\n";

}  // namespace exporter

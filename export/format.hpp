// An output format of halvern-export: it is handed every record in file order, then finishes
// the document.
//
// Interface summary:
//   Source                the input a record came from: its name as given ("-" for standard
//                         input) and the line number
//   Settings              what the command line chose: the inputs' names, --limit, the zone
//   Format::add(s, r)     one record; false when the format leaves it out (gpx: a record
//                         without a position)
//   Format::finish()      the end of the document (formats that gather write it all here);
//                         false when it could not (it said why on stderr)
//   make_csv, make_chirp, make_gpx, make_svg   the four formats, writing to `out`
//   put_mhz(out, hz)      "146.520000": megahertz with six decimals; returns the end
//   mhz_name(hz)          "146.520", "145.5125": megahertz without the zeros past the third
//                         decimal, as CHIRP's names and the picture's key show frequencies
//   put_degrees(out, u)   "-0.123167": hundredths of a minute as decimal degrees with six
//                         decimals (exact to the hundredth); returns the end
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/record.hpp"
#include "export/time_zone.hpp"

namespace exporter {

struct Source {
    std::string_view name;
    long line = 0;
};

struct Settings {
    std::vector<std::string> inputs;
    long limit = -1;  // chirp: at most this many memories; -1 all
    TimeZone zone;    // csv, gpx: the zone of the records' times
};

class Format {
  public:
    virtual ~Format() = default;
    virtual bool add(const Source& source, const Record& record) = 0;
    virtual bool finish() = 0;  // false: it said why on stderr
};

std::unique_ptr<Format> make_csv(std::FILE* out, const Settings& settings);
std::unique_ptr<Format> make_chirp(std::FILE* out, const Settings& settings);
std::unique_ptr<Format> make_gpx(std::FILE* out, const Settings& settings);
std::unique_ptr<Format> make_svg(std::FILE* out, const Settings& settings);

char* put_mhz(char* out, std::uint64_t hz);
std::string mhz_name(std::uint64_t hz);
char* put_degrees(char* out, std::int64_t units);
char* put_unsigned(char* out, std::uint64_t value);

}  // namespace exporter

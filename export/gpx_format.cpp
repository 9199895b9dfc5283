// gpx: GPX 1.1, one waypoint per RIVDL_20 record (the records that carry a position), named by
// its frequency, with the record's time and where it came from.
#include <string>

#include "export/calendar.hpp"
#include "export/format.hpp"
#include "export/text_escape.hpp"

namespace exporter {
namespace {

constexpr std::string_view head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"halvern-export\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

class GpxFormat : public Format {
  public:
    GpxFormat(std::FILE* out, const TimeZone& zone) : out_(out), zone_(zone) {}

    bool add(const Source& source, const Record& r) override {
        // Leaves before put_head(), so a record without a position does not bring out the head.
        if (!r.has_fix) return false;
        put_head();
        // The escaped name is kept until the source changes, so it is not worked out again for
        // each record of an input.
        if (source.name != name_) {
            name_ = std::string(source.name);
            escaped_ = xml_escaped(source.name);
        }
        // The put_ functions return the end of their text without closing it; the NUL is stored
        // there because fprintf wants C strings.
        char lat[24], lon[24], time[32], mhz[24];
        *put_degrees(lat, r.fix.latitude.units()) = '\0';
        *put_degrees(lon, r.fix.longitude.units()) = '\0';
        *put_iso_zoned(time, r.time, zone_) = '\0';
        *put_mhz(mhz, r.frequency_hz) = '\0';
        char what[48];
        // A bank is printed for memories only; any other kind that has a position is described as
        // a log entry by its number.
        if (r.kind == Kind::rivdl_20_memory) {
            std::snprintf(what, sizeof what, "RIVDL_20 bank %02d memory %03d", r.bank, r.number);
        } else {
            std::snprintf(what, sizeof what, "RIVDL_20 log entry %05d", r.number);
        }
        std::fprintf(out_,
                     "  <wpt lat=\"%s\" lon=\"%s\">\n"
                     "    <time>%s</time>\n"
                     "    <name>%s MHz</name>\n"
                     "    <cmt>%s:%ld</cmt>\n"
                     "    <desc>%s</desc>\n"
                     "  </wpt>\n",
                     lat, lon, time, mhz, escaped_.c_str(), source.line, what);
        return true;
    }

    bool finish() override {
        // Puts the head out if no waypoint did, so that the closing tag has its opening one.
        put_head();
        return std::fputs("</gpx>\n", out_) >= 0;
    }

  private:
    // With the first waypoint, so that a run with none writes nothing.
    void put_head() {
        if (head_written_) return;
        // fputs needs a NUL at the end, which head has because it views a whole string literal.
        std::fputs(head.data(), out_);
        head_written_ = true;
    }

    bool head_written_ = false;
    std::FILE* out_;
    TimeZone zone_;
    // Not an empty string, so that even an empty source name differs from it and the first
    // waypoint fills escaped_.
    std::string name_ = std::string(1, '\0');
    std::string escaped_;
};

}  // namespace

std::unique_ptr<Format> make_gpx(std::FILE* out, const Settings& settings) {
    return std::make_unique<GpxFormat>(out, settings.zone);
}

}  // namespace exporter

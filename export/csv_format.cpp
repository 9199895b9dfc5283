// csv: a header row, then one row per record in file order.
#include <algorithm>
#include <string>

#include "export/calendar.hpp"
#include "export/format.hpp"
#include "export/text_escape.hpp"

namespace exporter {
namespace {

constexpr std::string_view header =
    "source,line,kind,bank,number,frequency_mhz,count,mh,ms,ml,ls,time,latitude,longitude\n";

// RIVDL_20's values are written with leading zeros; a spreadsheet wants plain numbers, as the
// other numeric columns are.
char* put_digits(char* out, std::string_view digits) {
    if (digits.empty()) return out;
    // For all zeros the search gives npos, which min() cuts to the last index: "000" becomes "0",
    // and "0450" becomes "450". The empty case has to leave first, since size() - 1 would wrap
    // around.
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    for (char c : digits.substr(first)) *out++ = c;
    return out;
}

class CsvFormat : public Format {
  public:
    CsvFormat(std::FILE* out, const TimeZone& zone) : out_(out), zone_(zone) {}

    bool add(const Source& source, const Record& r) override {
        put_header();
        // The name is escaped only when the source changes; the records that follow from the same
        // input reuse field_.
        if (source.name != name_) {
            name_ = std::string(source.name);
            field_ = csv_field(source.name);
        }
        std::fwrite(field_.data(), 1, field_.size(), out_);
        // Only the part after the source name is built here; the name has no fixed length and goes
        // out straight from field_.
        char row[160];
        char* at = row;
        *at++ = ',';
        at = put_unsigned(at, static_cast<std::uint64_t>(source.line));
        *at++ = ',';
        for (char c : kind_name(r.kind)) *at++ = c;
        *at++ = ',';
        // A negative bank or number leaves its column empty, but the comma is still written so
        // that later columns stay in place.
        if (r.bank >= 0) at = put_unsigned(at, static_cast<std::uint64_t>(r.bank));
        *at++ = ',';
        if (r.number >= 0) at = put_unsigned(at, static_cast<std::uint64_t>(r.number));
        *at++ = ',';
        at = put_mhz(at, r.frequency_hz);
        *at++ = ',';
        // Other kinds get an empty count, not a 0.
        if (r.kind == Kind::memory) at = put_unsigned(at, r.count);
        for (std::string_view value : {r.mh, r.ms, r.ml, r.ls}) {
            *at++ = ',';
            at = put_digits(at, value);
        }
        *at++ = ',';
        if (r.has_time) at = put_iso_zoned(at, r.time, zone_);
        *at++ = ',';
        if (r.has_fix) at = put_degrees(at, r.fix.latitude.units());
        *at++ = ',';
        if (r.has_fix) at = put_degrees(at, r.fix.longitude.units());
        *at++ = '\n';
        std::fwrite(row, 1, static_cast<std::size_t>(at - row), out_);
        return true;
    }

    bool finish() override {
        // Writes the header if add() has not done so, so a finished document has it even without
        // rows.
        put_header();
        return true;
    }

  private:
    // With the first row, so that a run with no record writes nothing.
    void put_header() {
        if (header_written_) return;
        std::fwrite(header.data(), 1, header.size(), out_);
        header_written_ = true;
    }

    bool header_written_ = false;
    std::FILE* out_;
    TimeZone zone_;
    // Differs from an empty name too, so the first record fills field_ whatever its source is
    // called.
    std::string name_ = std::string(1, '\0');  // no input is named so
    std::string field_;
};

}  // namespace

std::unique_ptr<Format> make_csv(std::FILE* out, const Settings& settings) {
    return std::make_unique<CsvFormat>(out, settings.zone);
}

}  // namespace exporter

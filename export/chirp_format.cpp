// chirp: the generic CSV that CHIRP imports. One memory per distinct frequency, most heard
// first, Location counting up from 1; the counts and times in Comment.
#include <array>
#include <string>

#include "export/calendar.hpp"
#include "export/format.hpp"
#include "export/frequency_table.hpp"
#include "export/text_escape.hpp"

namespace exporter {
namespace {

constexpr std::string_view header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n";

// The mode a receiver needs there: AM below 30 MHz and in the air band, WFM for broadcast,
// FM elsewhere.
struct Band {
    std::uint64_t from_hz;
    std::uint64_t to_hz;
    std::string_view mode;
};
constexpr std::array<Band, 3> bands{{
    {0, 30'000'000, "AM"},
    {87'500'000, 108'000'000, "WFM"},
    {108'000'000, 137'000'000, "AM"},
}};

std::string_view mode_for(std::uint64_t hz) {
    for (const Band& band : bands) {
        if (hz >= band.from_hz && hz < band.to_hz) return band.mode;
    }
    return "FM";
}

// The tuning step, in kHz, of the coarsest raster the frequency lies on, among steps CHIRP
// knows; a frequency on none keeps 5 kHz (CHIRP rounds it).
struct Raster {
    std::uint64_t hz;
    std::string_view text;
};
constexpr std::array<Raster, 5> rasters{
    {{5000, "5.00"}, {6250, "6.25"}, {2500, "2.50"}, {1000, "1.00"}, {500, "0.50"}}};

std::string_view step_for(std::uint64_t hz) {
    for (const Raster& raster : rasters) {
        if (hz % raster.hz == 0) return raster.text;
    }
    return rasters[0].text;
}

std::string iso(std::int64_t seconds) {
    char text[24];
    *put_iso(text, stamp_of(seconds)) = '\0';
    return text;
}

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string comment(const Heard& h) {
    std::string text;
    if (h.memories == 1) {
        text = "count " + std::to_string(h.count) + " in 1 memory record";
    } else if (h.memories > 1) {
        // Downloads of one recorder repeat its memories: the count is the greatest, not a sum.
        text = "count " + std::to_string(h.count) + " (each input's greatest of " +
               std::to_string(h.memories) + " memory records)";
    }
    if (h.logged > 0) {
        if (!text.empty()) text += "; ";
        text += "logged " + plural(h.logged, "time", "times") + " " + iso(h.first);
        if (h.last != h.first) text += " to " + iso(h.last);
    }
    return text;
}

class ChirpFormat : public Format {
  public:
    ChirpFormat(std::FILE* out, long limit) : out_(out), limit_(limit) {}

    bool add(const Source& source, const Record& r) override {
        if (file_ == 0 || source.name != file_name_) {
            file_name_ = source.name;
            ++file_;
        }
        table_.add(r, file_);
        return true;
    }

    bool finish() override {
        std::fwrite(header.data(), 1, header.size(), out_);
        long location = 0;
        for (const Heard* h : table_.most_heard()) {
            if (limit_ >= 0 && location >= limit_) break;
            char mhz[24];
            *put_mhz(mhz, h->hz) = '\0';
            const std::string_view mode = mode_for(h->hz), step = step_for(h->hz);
            std::fprintf(
                out_, "%ld,%s,%s,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,%.*s,%.*s,,,%s,,,,\n",
                ++location, mhz_name(h->hz).c_str(), mhz, static_cast<int>(mode.size()),
                mode.data(), static_cast<int>(step.size()), step.data(),
                csv_field(comment(*h)).c_str());
        }
        return true;
    }

  private:
    std::FILE* out_;
    long limit_;
    std::string file_name_;  // the input being read, and its number from 1
    std::uint32_t file_ = 0;
    FrequencyTable table_;
};

}  // namespace

std::unique_ptr<Format> make_chirp(std::FILE* out, const Settings& settings) {
    return std::make_unique<ChirpFormat>(out, settings.limit);
}

}  // namespace exporter

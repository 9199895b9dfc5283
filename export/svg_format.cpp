// svg: one self-contained picture (no script, no external font, image or link) with up to
// three panels, each drawn only when there is something for it:
//   frequency against time for the records with a time (TRACEL20's log, RIVDL_20's lines),
//   one panel for each stretch of time that holds records (time_stretches.hpp);
//   counts per frequency for the memory records (TRACEL20's and MARDOCK's downloads);
//   positions (longitude, latitude) coloured by frequency for RIVDL_20's records.
// Memory stays constant: the points wait in a temporary file while their ranges are found, and
// are then drawn onto fixed grids of cells, one mark per cell.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "export/calendar.hpp"
#include "export/format.hpp"
#include "export/svg_axes.hpp"
#include "export/text_escape.hpp"
#include "export/time_stretches.hpp"
#include "platform/failure.hpp"

namespace exporter {
namespace {

// The values index extent_, so its size has to match their number.
enum Panel : std::uint8_t { timeline, counts, positions };

struct Point {
    double x, y;
    std::uint64_t tag;  // timeline: the kind; positions: the frequency in Hz
    std::uint8_t panel;
};

// Starts inside out, lo above hi, so that the first value added sets both ends. Until then neither
// end is a usable value.
struct Range {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

constexpr std::size_t few = 10;  // up to this many frequencies get a colour each

struct Extent {
    Range x, y;
    std::uint64_t tag_lo = UINT64_MAX, tag_hi = 0;
    long points = 0;
    std::vector<std::uint64_t> tags;  // the distinct tags in order, while there are few enough
    bool too_many = false;
    std::uint8_t kinds = 0;  // timeline: a bit for each kind of record seen

    void add_tag(std::uint64_t tag) {
        if (too_many) return;
        const auto at = std::lower_bound(tags.begin(), tags.end(), tag);
        if (at != tags.end() && *at == tag) return;
        if (tags.size() == few) {
            too_many = true;
            tags = {};
            return;
        }
        tags.insert(at, tag);
    }
    std::size_t rank_of(std::uint64_t tag) const {
        return static_cast<std::size_t>(std::lower_bound(tags.begin(), tags.end(), tag) -
                                        tags.begin());
    }
};

constexpr double width = 960;
constexpr double panel_height = 400;
constexpr double stretch_height = 300;  // a time panel when there are several
constexpr double title_height = 48;
// A panel's plot is therefore 960 - 96 - 40 = 824 px wide and, at full panel height, 400 - 44 - 58
// = 298 px high.
constexpr double left = 96, right = 40, top = 44, bottom = 58;  // a panel's margins
constexpr double cell = 3;                                      // px of one grid cell

// Both arrays are indexed by the numeric value of Kind. Entry 0 has no label, as draw_timeline
// starts at kind 1.
constexpr std::array<const char*, 4> kind_colours{"#7f7f7f", "#1f6fb4", "#d6402a", "#2a9d3a"};
constexpr std::array<const char*, 4> kind_labels{"", "TRACEL20 log", "RIVDL_20 memory",
                                                 "RIVDL_20 log"};

// Distinct colours for a few frequencies, in frequency order.
constexpr std::array<const char*, few> palette{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                               "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                               "#bcbd22", "#17becf"};

// A perceptual scale from dark violet (lowest frequency) to yellow (highest).
constexpr std::array<std::array<int, 3>, 5> ramp{
    {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};

// Blends linearly between the two ramp colours around t: 0.5 scales to 2.0, which is exactly the
// middle entry, #21918c.
std::string colour_at(double t) {
    t = std::clamp(t, 0.0, 1.0) * (ramp.size() - 1);
    // At t = 1 the scaled value is 4, and the cap at 3 keeps ramp[i + 1] inside the array; f is
    // then 1 and gives the last colour.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), ramp.size() - 2);
    const double f = t - static_cast<double>(i);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x",
                  static_cast<int>(std::lround(ramp[i][0] + f * (ramp[i + 1][0] - ramp[i][0]))),
                  static_cast<int>(std::lround(ramp[i][1] + f * (ramp[i + 1][1] - ramp[i][1]))),
                  static_cast<int>(std::lround(ramp[i][2] + f * (ramp[i + 1][2] - ramp[i][2]))));
    return text;
}

// A few frequencies: a colour each, in frequency order. More: a colour scale, logarithmic in
// frequency, since the bands a receiver covers lie a decade and more apart. In Hz, as the
// positions' points carry them.
class FrequencyColours {
  public:
    // Frequencies below 1 kHz count as 1, since the logarithm of 0 is not finite, and the span is
    // kept above zero because scale_at divides by it.
    explicit FrequencyColours(const Extent& e)
        : extent_(e),
          categories_(!e.too_many),
          log_lo_(std::log(std::max(1.0, static_cast<double>(e.tag_lo)))),
          log_span_(
              std::max(std::log(std::max(1.0, static_cast<double>(e.tag_hi))) - log_lo_, 1e-9)) {}

    bool categories() const { return categories_; }
    double scale_at(double hz) const { return (std::log(std::max(1.0, hz)) - log_lo_) / log_span_; }
    std::string colour(std::uint64_t hz) const {
        if (categories_) return std::string(palette[extent_.rank_of(hz)]);
        return colour_at(scale_at(static_cast<double>(hz)));
    }

  private:
    // A reference, so the Extent has to outlive this object; draw_positions passes an element of
    // extent_.
    const Extent& extent_;
    bool categories_;
    double log_lo_, log_span_;
};

class SvgFormat : public Format {
  public:
    SvgFormat(std::FILE* out, const Settings& settings) : out_(out), inputs_(settings.inputs) {}
    // The file comes from tmpfile, so closing it also removes it.
    ~SvgFormat() override {
        if (spool_) std::fclose(spool_);
    }

    bool add(const Source&, const Record& r) override;
    bool finish() override;

  private:
    void keep(Panel panel, double x, double y, std::uint64_t tag);
    void draw_frame(double y0, const Scale& xs, const Scale& ys, const std::string& title,
                    const std::string& x_title, const std::string& y_title,
                    const std::vector<Tick>& x_ticks, const std::vector<Tick>& y_ticks);
    void draw_timeline(double y0, double height, const TimeStretches& stretches, std::size_t i);
    void draw_counts(double y0);
    void draw_positions(double y0);
    void draw_position_marks(const Scale& xs, const Scale& ys, const FrequencyColours& colours);
    void draw_frequency_list(double key_x, double key_top);
    void draw_frequency_scale(double key_x, double key_top, const FrequencyColours& colours);
    template <class Each>
    bool replay(Each each);

    std::FILE* out_;
    std::vector<std::string> inputs_;
    // Opened by the first keep, so it stays null when no record gave a point; replay may be called
    // only once a point has been kept.
    std::FILE* spool_ = nullptr;
    bool spool_failed_ = false;
    // All records offered, for the title, including those that gave no point.
    long records_ = 0;
    std::array<Extent, 3> extent_{};
};

void SvgFormat::keep(Panel panel, double x, double y, std::uint64_t tag) {
    if (!spool_ && !spool_failed_) {
        spool_ = std::tmpfile();
        spool_failed_ = spool_ == nullptr;
        if (spool_failed_) {
            std::fprintf(stderr, "halvern-export: %s\n",
                         pc::errno_failure_of("no temporary file for the picture").text.c_str());
        }
    }
    if (!spool_) return;
    const Point p{x, y, tag, panel};
    std::fwrite(&p, sizeof p, 1, spool_);
    Extent& e = extent_[panel];
    e.x.add(x);
    e.y.add(y);
    e.tag_lo = std::min(e.tag_lo, tag);
    e.tag_hi = std::max(e.tag_hi, tag);
    if (panel == positions) e.add_tag(tag);
    if (panel == timeline) e.kinds |= static_cast<std::uint8_t>(1u << tag);
    ++e.points;
}

bool SvgFormat::add(const Source&, const Record& r) {
    ++records_;
    const double mhz = static_cast<double>(r.frequency_hz) / 1e6;
    if (r.kind == Kind::memory) keep(counts, mhz, r.count, 0);
    if (r.has_time) {
        keep(timeline, static_cast<double>(seconds_of(r.time)), mhz,
             static_cast<std::uint64_t>(r.kind));
    }
    if (r.has_fix) {
        keep(positions, r.fix.longitude.decimal_degrees(), r.fix.latitude.decimal_degrees(),
             r.frequency_hz);
    }
    return true;
}

// Hands every kept point to the callback, in the order the records came. Each panel, and each
// stretch of time, reads the whole file anew and picks out its own points, which costs time but no
// memory.
template <class Each>
bool SvgFormat::replay(Each each) {
    // Besides starting over, this is the repositioning the C library demands between writing to a
    // stream and reading from it.
    std::rewind(spool_);
    Point p;
    while (std::fread(&p, sizeof p, 1, spool_) == 1) each(p);
    return std::ferror(spool_) == 0;
}

void SvgFormat::draw_frame(double y0, const Scale& xs, const Scale& ys, const std::string& title,
                           const std::string& x_title, const std::string& y_title,
                           const std::vector<Tick>& x_ticks, const std::vector<Tick>& y_ticks) {
    // Pixels grow downwards while values grow upwards, so ys starts at the bottom edge: y_lo is
    // the top of the plot, where the highest value lies.
    const double x_lo = xs.from_px, x_hi = xs.to_px, y_lo = ys.to_px, y_hi = ys.from_px;
    std::fprintf(out_, "<g>\n<text x=\"%.1f\" y=\"%.1f\" class=\"panel\">%s</text>\n", x_lo,
                 y0 + 28, xml_escaped(title).c_str());
    std::fprintf(out_,
                 "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" class=\"plot\"/>\n",
                 x_lo, y_lo, x_hi - x_lo, y_hi - y_lo);
    for (const Tick& t : x_ticks) {
        const double x = xs.at(t.value);
        std::fprintf(
            out_,
            "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>"
            "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\" text-anchor=\"middle\">%s</text>\n",
            x, y_lo, x, y_hi, x, y_hi + 17, xml_escaped(t.label).c_str());
    }
    for (const Tick& t : y_ticks) {
        const double y = ys.at(t.value);
        std::fprintf(out_,
                     "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>"
                     "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\" text-anchor=\"end\">%s</text>\n",
                     x_lo, y, x_hi, y, x_lo - 6, y + 4, xml_escaped(t.label).c_str());
    }
    std::fprintf(out_,
                 "<text x=\"%.1f\" y=\"%.1f\" class=\"axis\" text-anchor=\"middle\">%s</text>\n",
                 (x_lo + x_hi) / 2, y_hi + 42, xml_escaped(x_title).c_str());
    std::fprintf(out_,
                 "<text x=\"%.1f\" y=\"%.1f\" class=\"axis\" text-anchor=\"middle\" "
                 "transform=\"rotate(-90 %.1f %.1f)\">%s</text>\n</g>\n",
                 x_lo - 70, (y_lo + y_hi) / 2, x_lo - 70, (y_lo + y_hi) / 2,
                 xml_escaped(y_title).c_str());
}

// The ticks of a value range that is shown, and the range the ticks and points fit in.
Scale scale_of(std::pair<double, double> range, double from_px, double to_px) {
    return {range.first, range.second, from_px, to_px};
}

std::string date_of(double seconds) {
    char text[24];
    *put_iso(text, stamp_of(static_cast<std::int64_t>(std::floor(seconds)))) = '\0';
    return std::string(text, 10);
}

// One stretch of time; the frequency axis is the same in every stretch.
void SvgFormat::draw_timeline(double y0, double height, const TimeStretches& stretches,
                              std::size_t i) {
    const Extent& e = extent_[timeline];
    const double lo = stretches.lo(i), hi = stretches.hi(i);
    // A stretch of a single moment is widened by half an hour each way, so that Scale has a range
    // to divide by.
    const Scale xs = scale_of(padded(lo, hi, 1800), left, width - right);
    const Scale ys = scale_of(padded(e.y.lo, e.y.hi, 0.01), y0 + height - bottom, y0 + top);
    const std::string first = date_of(lo), last = date_of(hi);
    std::string x_title =
        "time as recorded, " + (first == last ? "on " + first : first + " to " + last);
    std::string title = "Frequencies heard over time";
    if (stretches.count() > 1) {
        const std::string of = std::to_string(i + 1) + " of " + std::to_string(stretches.count());
        title += ", stretch " + of;
        x_title += " (the time between stretches left out)";
    }
    draw_frame(y0, xs, ys, title, x_title, "frequency (MHz)", time_ticks(xs.lo, xs.hi),
               number_ticks(ys.lo, ys.hi));
    // The added one covers the remainder: 824 px make 274 whole cells and a part, so there are 275
    // columns, numbered 0 to 274.
    const int columns = static_cast<int>((xs.to_px - xs.from_px) / cell) + 1;
    const int rows = static_cast<int>((ys.from_px - ys.to_px) / cell) + 1;
    // One byte per cell with a bit for each kind, so different kinds heard in the same cell are
    // all remembered and repeats add no marks.
    std::vector<std::uint8_t> kinds(static_cast<std::size_t>(columns * rows), 0);
    replay([&](const Point& p) {
        if (p.panel != timeline || stretches.index_of(p.x) != i) return;
        const int c = static_cast<int>((xs.at(p.x) - xs.from_px) / cell);
        // Rows count upwards from the bottom edge; the drawing loop below turns them back into
        // pixels from the same edge.
        const int r = static_cast<int>((ys.from_px - ys.at(p.y)) / cell);
        const auto bit = static_cast<std::uint8_t>(1u << p.tag);
        kinds[static_cast<std::size_t>(r * columns + c)] |= bit;
    });
    // Each kind is a group of its own, later ones on top; the slight transparency lets an earlier
    // kind in the same cell show through.
    for (std::uint32_t kind = 1; kind < kind_colours.size(); ++kind) {
        if (!(e.kinds & (1u << kind))) continue;
        std::fprintf(out_, "<g fill=\"%s\" fill-opacity=\"0.8\">\n", kind_colours[kind]);
        // This i is a cell number and hides the stretch number i: with 275 columns, cell 277 is
        // column 2 of row 1.
        for (int i = 0; i < columns * rows; ++i) {
            if (!(kinds[static_cast<std::size_t>(i)] & (1u << kind))) continue;
            std::fprintf(out_, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.4\"/>\n",
                         xs.from_px + (i % columns + 0.5) * cell,
                         ys.from_px - (i / columns + 0.5) * cell);
        }
        std::fprintf(out_, "</g>\n");
    }
    if (i > 0) return;  // the kinds' key once, beside the first title
    double legend_x = width - right - 8;
    // Built from the right edge leftwards, so the kinds read in ascending order. Text width is
    // estimated at 8 px a character, because the viewer's font cannot be measured here: the 12
    // characters of "TRACEL20 log" are given 96 px.
    for (std::uint32_t kind = kind_colours.size() - 1; kind >= 1; --kind) {
        if (!(e.kinds & (1u << kind))) continue;
        std::fprintf(out_,
                     "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\" text-anchor=\"end\">%s</text>"
                     "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4\" fill=\"%s\"/>\n",
                     legend_x, y0 + 28, kind_labels[kind],
                     legend_x - 8 * std::strlen(kind_labels[kind]) - 4, y0 + 24,
                     kind_colours[kind]);
        legend_x -= 8 * std::strlen(kind_labels[kind]) + 26;
    }
}

// Works in two steps, since the height of the count axis is known only after the counts that fall
// into the same stem have been added up.
void SvgFormat::draw_counts(double y0) {
    const Extent& e = extent_[counts];
    const Scale xs = scale_of(padded(e.x.lo, e.x.hi, 0.01), left, width - right);
    const int columns = static_cast<int>((xs.to_px - xs.from_px) / 2) + 1;  // 2 px a stem
    // Stems are 2 px wide, so 824 px give 413 of them; frequencies too close to tell apart share
    // one, and their counts are summed.
    std::vector<double> sums(static_cast<std::size_t>(columns), 0);
    replay([&](const Point& p) {
        if (p.panel != counts) return;
        sums[static_cast<std::size_t>((xs.at(p.x) - xs.from_px) / 2)] += p.y;
    });
    const double highest = *std::max_element(sums.begin(), sums.end());
    // Leaves 8 percent of room above the tallest stem. With no count above zero the axis runs from
    // 0 to 1, so its range is never empty.
    const Scale ys{0, highest > 0 ? highest * 1.08 : 1, y0 + panel_height - bottom, y0 + top};
    draw_frame(y0, xs, ys, "Counts per frequency (memory downloads)", "frequency (MHz)", "count",
               number_ticks(xs.lo, xs.hi), number_ticks(ys.lo, ys.hi));
    std::fprintf(out_, "<g stroke=\"%s\" stroke-width=\"2\">\n", kind_colours[1]);
    for (int c = 0; c < columns; ++c) {
        const double sum = sums[static_cast<std::size_t>(c)];
        if (sum <= 0) continue;
        const double x = xs.from_px + c * 2 + 1;
        // A stem is at least 1 px high, so that a count of 1 beside one of 1000 can still be seen.
        std::fprintf(out_, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", x,
                     ys.from_px, x, std::min(ys.at(sum), ys.from_px - 1));
    }
    std::fprintf(out_, "</g>\n");
}

// The positions panel's plot, beside the frequency key.
constexpr double positions_w = width - right - left - 110;
constexpr double positions_h = panel_height - top - bottom;

// One scale for both axes, a degree of longitude shortened by the latitude's cosine, so that
// the picture keeps the land's shape; the shorter way is widened to fill the plot.
std::pair<Scale, Scale> position_scales(const Extent& e, double y0) {
    auto [lon_lo, lon_hi] = padded(e.x.lo, e.x.hi, 0.01);
    auto [lat_lo, lat_hi] = padded(e.y.lo, e.y.hi, 0.01);
    const double plot_w = positions_w, plot_h = positions_h;
    // Kept at 0.05 or more so that near a pole, where the cosine goes to zero, the divisions below
    // stay finite.
    const double squeeze = std::max(std::cos((lat_lo + lat_hi) / 2 * M_PI / 180), 0.05);
    // The tighter direction sets the pixels per degree. Around latitude 60, where squeeze is 0.5,
    // padded ranges of 2.2 by 1.1 degrees allow 649 px across but 271 px up, so 271 is used and
    // the longitude range grows to about 5.27 degrees.
    const double per_degree =
        std::min(plot_w / ((lon_hi - lon_lo) * squeeze), plot_h / (lat_hi - lat_lo));
    const double lon_mid = (lon_lo + lon_hi) / 2, lat_mid = (lat_lo + lat_hi) / 2;
    const double lon_half = plot_w / per_degree / squeeze / 2, lat_half = plot_h / per_degree / 2;
    return {Scale{lon_mid - lon_half, lon_mid + lon_half, left, left + plot_w},
            Scale{lat_mid - lat_half, lat_mid + lat_half, y0 + top + plot_h, y0 + top}};
}

void SvgFormat::draw_positions(double y0) {
    const auto [xs, ys] = position_scales(extent_[positions], y0);
    draw_frame(y0, xs, ys, "Positions (RIVDL_20), coloured by frequency",
               "longitude (degrees, east positive)", "latitude (degrees, north positive)",
               number_ticks(xs.lo, xs.hi), number_ticks(ys.lo, ys.hi));
    // The marks and the key share this one object, so their colours agree.
    const FrequencyColours colours(extent_[positions]);
    draw_position_marks(xs, ys, colours);
    const double key_x = left + positions_w + 24, key_top = y0 + top;
    std::fprintf(out_, "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\">%s</text>\n", key_x,
                 key_top - 14, colours.categories() ? "MHz" : "MHz, log scale");
    if (colours.categories()) {
        draw_frequency_list(key_x, key_top);
    } else {
        draw_frequency_scale(key_x, key_top, colours);
    }
}

// One mark per cell, in the colour of the last frequency heard there.
void SvgFormat::draw_position_marks(const Scale& xs, const Scale& ys,
                                    const FrequencyColours& colours) {
    const int columns = static_cast<int>(positions_w / cell) + 1;
    const int rows = static_cast<int>(positions_h / cell) + 1;
    std::vector<std::uint64_t> hz(static_cast<std::size_t>(columns * rows), 0);
    replay([&](const Point& p) {
        if (p.panel != positions) return;
        const int c = static_cast<int>((xs.at(p.x) - xs.from_px) / cell);
        const int r = static_cast<int>((ys.from_px - ys.at(p.y)) / cell);
        hz[static_cast<std::size_t>(r * columns + c)] = p.tag + 1;
    });
    for (int i = 0; i < columns * rows; ++i) {
        const std::uint64_t k = hz[static_cast<std::size_t>(i)];
        if (k == 0) continue;
        std::fprintf(out_,
                     "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"%s\" stroke=\"#333\" "
                     "stroke-width=\"0.4\"/>\n",
                     xs.from_px + (i % columns + 0.5) * cell,
                     ys.from_px - (i / columns + 0.5) * cell, colours.colour(k - 1).c_str());
    }
}

// The key of a few frequencies: each colour and its frequency.
void SvgFormat::draw_frequency_list(double key_x, double key_top) {
    const Extent& e = extent_[positions];
    for (std::size_t i = 0; i < e.tags.size(); ++i) {
        const double y = key_top + 10 + static_cast<double>(i) * 20;
        std::fprintf(out_,
                     "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\" stroke=\"#333\" "
                     "stroke-width=\"0.4\"/>"
                     "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\">%s</text>\n",
                     key_x + 5, y, palette[i], key_x + 16, y + 4, mhz_name(e.tags[i]).c_str());
    }
}

// The colour scale's key, the lowest frequency at the bottom: both ends labelled with their
// frequencies, and round frequencies between them where they have room.
void SvgFormat::draw_frequency_scale(double key_x, double key_top,
                                     const FrequencyColours& colours) {
    const Extent& e = extent_[positions];
    const double plot_h = positions_h;
    std::fprintf(out_,
                 "<defs><linearGradient id=\"frequency\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
    for (int s = 0; s <= 4; ++s) {
        std::fprintf(out_, "<stop offset=\"%.2f\" stop-color=\"%s\"/>", s / 4.0,
                     colour_at(s / 4.0).c_str());
    }
    std::fprintf(out_, "</linearGradient></defs>\n");
    std::fprintf(out_,
                 "<rect x=\"%.1f\" y=\"%.1f\" width=\"14\" height=\"%.1f\" "
                 "fill=\"url(#frequency)\" stroke=\"#444\"/>\n",
                 key_x, key_top, plot_h);
    const auto y_of = [&](double hz_value) {
        return key_top + plot_h - colours.scale_at(hz_value) * plot_h;
    };
    std::vector<Tick> labels{{static_cast<double>(e.tag_lo), mhz_name(e.tag_lo)},
                             {static_cast<double>(e.tag_hi), mhz_name(e.tag_hi)}};
    for (const Tick& t : log_ticks(std::max(0.001, static_cast<double>(e.tag_lo) / 1e6),
                                   static_cast<double>(e.tag_hi) / 1e6)) {
        const double y = y_of(t.value * 1e6);
        bool room = true;
        for (const Tick& l : labels) room = room && std::fabs(y_of(l.value) - y) >= 16;
        if (room) labels.push_back({t.value * 1e6, t.label});
    }
    for (const Tick& l : labels) {
        const double y = y_of(l.value);
        std::fprintf(out_,
                     "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#444\"/>"
                     "<text x=\"%.1f\" y=\"%.1f\" class=\"tick\">%s</text>\n",
                     key_x + 14, y, key_x + 18, y, key_x + 20, y + 4, l.label.c_str());
    }
}

// The inputs by their last path component, the whole kept short enough for the picture.
std::string title_of(const std::vector<std::string>& inputs, long records) {
    std::string title = "halvern-export: " + std::to_string(records) +
                        (records == 1 ? " record from " : " records from ");
    for (std::size_t i = 0; i < inputs.size() && i < 3; ++i) {
        if (i > 0) title += ", ";
        const std::string& name = inputs[i];
        // Without a slash rfind gives npos, and npos + 1 wraps round to 0, so the whole name is
        // taken.
        title += name == "-" ? "standard input" : name.substr(name.rfind('/') + 1);
    }
    if (inputs.size() > 3) title += " and " + std::to_string(inputs.size() - 3) + " more";
    if (title.size() > 90) title = title.substr(0, 87) + "...";
    return title;
}

bool SvgFormat::finish() {
    if (spool_failed_) return false;
    const Extent& times = extent_[timeline];
    TimeStretches stretches(times.x.lo, times.x.hi);
    if (times.points > 0) {
        replay([&](const Point& p) {
            if (p.panel == timeline) stretches.mark(p.x);
        });
        stretches.split();
        replay([&](const Point& p) {
            if (p.panel == timeline) stretches.widen(p.x);
        });
    }
    const double time_height = stretches.count() > 1 ? stretch_height : panel_height;
    const int panels = (extent_[counts].points > 0) + (extent_[positions].points > 0);
    const double height =
        title_height +
        std::max(panel_height,
                 panels * panel_height + static_cast<double>(stretches.count()) * time_height);
    std::fprintf(out_,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%.0f\" "
                 "height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\">\n"
                 "<title>%s</title>\n"
                 "<style>.panel{font-size:16px;font-weight:bold;fill:#222}"
                 ".tick{font-size:12px;fill:#333}.axis{font-size:13px;fill:#222}"
                 ".plot{fill:none;stroke:#444;stroke-width:1}"
                 ".grid{stroke:#ddd;stroke-width:1}</style>\n"
                 "<rect width=\"100%%\" height=\"100%%\" fill=\"#fff\"/>\n"
                 "<text x=\"%.1f\" y=\"30\" font-size=\"18\" fill=\"#111\">%s</text>\n",
                 width, height, width, height, xml_escaped(title_of(inputs_, records_)).c_str(),
                 left, xml_escaped(title_of(inputs_, records_)).c_str());
    double y0 = title_height;
    for (std::size_t i = 0; i < stretches.count(); ++i) {
        draw_timeline(y0, time_height, stretches, i);
        y0 += time_height;
    }
    if (extent_[counts].points > 0) {
        draw_counts(y0);
        y0 += panel_height;
    }
    if (extent_[positions].points > 0) draw_positions(y0);
    if (panels == 0 && stretches.count() == 0) {
        std::fprintf(out_,
                     "<text x=\"%.1f\" y=\"%.1f\" font-size=\"15\" fill=\"#444\">No records "
                     "to draw.</text>\n",
                     left, title_height + panel_height / 2);
    }
    std::fprintf(out_, "</svg>\n");
    if (spool_ && std::ferror(spool_)) {
        std::fprintf(stderr, "halvern-export: %s\n",
                     pc::errno_failure_of("the picture's temporary file").text.c_str());
        return false;
    }
    return true;
}

}  // namespace

// out stays the caller's to close, and nothing is written to it before finish.
std::unique_ptr<Format> make_svg(std::FILE* out, const Settings& settings) {
    return std::make_unique<SvgFormat>(out, settings);
}

}  // namespace exporter

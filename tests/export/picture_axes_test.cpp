// The picture's time panels and colour key: the stretches of time that hold records, cut where
// the empty time between them would squeeze them to slivers, and the ticks of the logarithmic
// colour scale.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "export/calendar.hpp"
#include "export/svg_axes.hpp"
#include "export/time_stretches.hpp"

namespace {

constexpr double hour = 3600, day = 86400;

// Turns a calendar time with zero seconds into the seconds count used by the picture, as a double
// because the stretches work in doubles. Whole seconds stay exact there, so the cases can be
// compared without a tolerance.
double at(int year, int month, int d, int h, int minute) {
    return static_cast<double>(exporter::seconds_of({year, month, d, h, minute, 0}));
}

using Ends = std::vector<std::pair<double, double>>;

// Runs the stretches through their calls in order: construct with the outermost times, mark all
// times, split, widen with all times again, and only then read the ends. The times may come in any
// order, but there must be at least one, because the first one seeds the minimum and maximum.
Ends stretches_of(const std::vector<double>& times) {
    double lo = times[0], hi = times[0];
    for (double t : times) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    exporter::TimeStretches stretches(lo, hi);
    for (double t : times) stretches.mark(t);
    stretches.split();
    // The second pass over the times has to follow the split, since it works on the pieces the
    // split made. The cases then expect ends that are exact record times, and a lone time gives a
    // stretch whose two ends are equal.
    for (double t : times) stretches.widen(t);
    Ends ends;
    for (std::size_t i = 0; i < stretches.count(); ++i) {
        ends.emplace_back(stretches.lo(i), stretches.hi(i));
    }
    for (double t : times) {  // every time in the stretch it is drawn in
        const std::size_t i = stretches.index_of(t);
        EXPECT_TRUE(t >= stretches.lo(i) && t <= stretches.hi(i)) << t;
    }
    return ends;
}

struct Stretched {
    const char* name;
    std::vector<double> times;
    Ends stretches;
};

TEST(TimeStretches, EmptyTimeLeftOut) {
    const double rivelon = at(2020, 11, 4, 13, 20), log = at(2026, 12, 26, 5, 24);
    std::vector<double> twelve_days;  // every three hours
    // The end is included: steps of three hours over twelve days give 97 times, the last exactly
    // twelve days after the first, which is why back() serves as the expected end.
    for (double t = rivelon; t <= rivelon + 12 * day; t += 3 * hour) twelve_days.push_back(t);
    std::vector<double> both = twelve_days;
    for (double s : {0.0, 20.0, 45.0}) both.push_back(log + s);
    // A gap is weighed against the piece it lies in. Of 20 hours, a gap of 19 is cut, while gaps
    // of 7, 6 and 7 are not. In the last case the 366 days between 2019 and 2020 are only a
    // seventh of the whole 2559 days, but nearly all of the first piece once the 2020 to 2026 gap
    // is cut, so that piece is cut again. Two times ten hours apart stay together although the gap
    // is the whole span.
    const std::vector<Stretched> cases = {
        {"a 2020 download beside a 2026 log",
         both,
         {{rivelon, twelve_days.back()}, {log, log + 45}}},
        {"twelve days without a long gap", twelve_days, {{rivelon, twelve_days.back()}}},
        {"one time", {log}, {{log, log}}},
        {"ten hours read to the minute as they are",
         {log, log + 10 * hour},
         {{log, log + 10 * hour}}},
        {"a gap of more than half",
         {log, log + hour, log + 20 * hour},
         {{log, log + hour}, {log + 20 * hour, log + 20 * hour}}},
        {"gaps of less than half",
         {log, log + 7 * hour, log + 13 * hour, log + 20 * hour},
         {{log, log + 20 * hour}}},
        {"years apart, and a year within the first",
         {at(2019, 1, 5, 9, 0), at(2020, 1, 6, 9, 0), at(2020, 1, 6, 10, 0), at(2026, 1, 7, 9, 0)},
         {{at(2019, 1, 5, 9, 0), at(2019, 1, 5, 9, 0)},
          {at(2020, 1, 6, 9, 0), at(2020, 1, 6, 10, 0)},
          {at(2026, 1, 7, 9, 0), at(2026, 1, 7, 9, 0)}}},
    };
    for (const Stretched& c : cases) EXPECT_EQ(stretches_of(c.times), c.stretches) << c.name;
}

// Every gap longer than all the time before it: each would be cut.
TEST(TimeStretches, AtMostFourPanels) {
    std::vector<double> times;
    // The gaps are 1, 2, 4, 8, 16 and 32 days, one day more than all the time before them: 32
    // against 31 at the end. Cutting them all would give seven stretches, so the count shows that
    // the limit holds.
    for (int days : {0, 1, 3, 7, 15, 31, 63}) times.push_back(at(2020, 1, 1, 0, 0) + days * day);
    EXPECT_EQ(stretches_of(times).size(), exporter::TimeStretches::max_stretches);
}

std::vector<std::string> labels(const std::vector<exporter::Tick>& ticks) {
    std::vector<std::string> l;
    for (const exporter::Tick& t : ticks) l.push_back(t.label);
    return l;
}

TEST(LogTicks, RoundValuesAtTheirPlaces) {
    using Labels = std::vector<std::string>;
    // Just over a decade gets ticks at 1, 2 and 5 times a power of ten. From 140 to 470 only 200
    // would be left of those, so whole hundreds are expected; from 140 to 170 there is no whole
    // hundred, and the step falls to 5. Ticks exactly on an end of the range are kept, such as
    // 0.5, 140 and 170.
    EXPECT_EQ(labels(exporter::log_ticks(118.55, 1299.75)), (Labels{"200", "500", "1000"}));
    EXPECT_EQ(labels(exporter::log_ticks(0.5, 30)), (Labels{"0.5", "1", "2", "5", "10", "20"}));
    EXPECT_EQ(labels(exporter::log_ticks(140, 470)), (Labels{"200", "300", "400"}));
    EXPECT_EQ(labels(exporter::log_ticks(140, 170)),
              (Labels{"140", "145", "150", "155", "160", "165", "170"}));
}

}  // namespace

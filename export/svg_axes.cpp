/*
 * Chooses round tick positions inside a value range and formats each label to suit the spacing.
 * The tick functions share one idea: try spacings in a fixed order and take the first that fits.
 * number_ticks needs hi above lo, which padded provides for a range of one value; log_ticks falls
 * back on number_ticks, and time_ticks hands spans too long for its fixed steps to month_ticks.
 */
#include "export/svg_axes.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "export/calendar.hpp"

namespace exporter {

std::pair<double, double> padded(double lo, double hi, double empty_pad) {
    if (hi <= lo) return {lo - empty_pad, hi + empty_pad};
    const double pad = (hi - lo) * 0.05;
    return {lo - pad, hi + pad};
}

std::vector<Tick> number_ticks(double lo, double hi) {
    const double rough = (hi - lo) / 7;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Takes the first step that gives at most seven intervals: for 144 to 146 rough is about
    // 0.286, so 0.1 and 0.2 are too small and 0.5 yields 144.0, 144.5 and so on to 146.0.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough) break;
    }
    // The small subtraction stops rounding noise from adding a decimal, so a step of 0.1 gets one.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::vector<Tick> ticks;
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
        char label[40];
        // A sum that should be zero can miss it slightly and would print as -0.0.
        std::snprintf(label, sizeof label, "%.*f", decimals, std::fabs(v) < step * 1e-6 ? 0.0 : v);
        ticks.push_back({v, label});
    }
    return ticks;
}

std::vector<Tick> log_ticks(double lo, double hi) {
    // For 150 to 450 the first list finds just 200, the second 200, 300 and 400.
    for (const std::vector<int>& digits :
         {std::vector<int>{1, 2, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}) {
        std::vector<Tick> ticks;
        for (int power = static_cast<int>(std::floor(std::log10(lo)));
             power <= static_cast<int>(std::ceil(std::log10(hi))); ++power) {
            for (int d : digits) {
                const double v = d * std::pow(10.0, power);
                if (v < lo * (1 - 1e-9) || v > hi * (1 + 1e-9)) continue;
                char label[40];
                std::snprintf(label, sizeof label, "%.*f", std::max(0, -power), v);
                ticks.push_back({v, label});
            }
        }
        if (ticks.size() >= 3) return ticks;
    }
    return number_ticks(lo, hi);
}

namespace {

constexpr std::int64_t minute = 60, hour = 3600, day = 86400;
// Must stay ascending, since time_ticks takes the first step that fits.
constexpr std::array<std::int64_t, 20> steps{
    1,          2,          5,           10,          15,          30,     minute,
    2 * minute, 5 * minute, 10 * minute, 15 * minute, 30 * minute, hour,   2 * hour,
    3 * hour,   6 * hour,   12 * hour,   day,         2 * day,     7 * day};

std::string label_of(std::int64_t seconds, std::int64_t step, bool several_days) {
    const Stamp s = stamp_of(seconds);
    char text[32];
    if (step >= day) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", s.year, s.month, s.day);
    } else if (several_days) {
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", s.month, s.day, s.hour, s.minute);
    } else if (step < minute) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s.hour, s.minute, s.second);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", s.hour, s.minute);
    }
    return text;
}

// Months or years for long spans: the first of a month, every `months` months.
std::vector<Tick> month_ticks(double lo, double hi, int months) {
    std::vector<Tick> ticks;
    Stamp s = stamp_of(static_cast<std::int64_t>(std::floor(lo)));
    int index = s.year * 12 + s.month - 1;
    // Moves on to the next multiple: with months 3, February 2002 is index 24025 and becomes
    // 24027, April 2002.
    index += (months - index % months) % months;
    for (;; index += months) {
        const int year = index / 12;
        const int month = index % 12 + 1;
        const double at = static_cast<double>(days_from_civil(year, month, 1) * day);
        if (at < lo) continue;
        if (at > hi) break;
        char text[16];
        if (months % 12 == 0) {
            std::snprintf(text, sizeof text, "%04d", year);
        } else {
            std::snprintf(text, sizeof text, "%04d-%02d", year, month);
        }
        ticks.push_back({at, text});
    }
    return ticks;
}

}  // namespace

std::vector<Tick> time_ticks(double lo, double hi) {
    const double span = hi - lo;
    for (std::int64_t step : steps) {
        // A span of one hour is 12 steps of 5 minutes, too many, but 6 of 10 minutes, so the ticks
        // fall every 10 minutes.
        if (span / static_cast<double>(step) > 7) continue;
        const bool several_days = std::floor(lo / day) != std::floor(hi / day);
        std::vector<Tick> ticks;
        const auto first = static_cast<std::int64_t>(std::ceil(lo / static_cast<double>(step)));
        for (std::int64_t k = first; static_cast<double>(k * step) <= hi; ++k) {
            ticks.push_back(
                {static_cast<double>(k * step), label_of(k * step, step, several_days)});
        }
        return ticks;
    }
    for (int months : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200, 2400}) {
        // 30.44 days is an average month, close enough to choose the spacing; month_ticks then
        // uses real calendar dates.
        if (span / (30.44 * day * months) <= 7) return month_ticks(lo, hi, months);
    }
    return month_ticks(lo, hi, 6000);
}

}  // namespace exporter

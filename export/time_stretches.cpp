/*
 * Finds the stretches of time that hold records in two passes over the times. Marks on a grid of
 * bins come first, split then cuts the marked range at its large gaps, and widen finally narrows
 * each stretch to its exact times. lo and hi mean nothing before that.
 */
#include "export/time_stretches.hpp"

#include <algorithm>
#include <cmath>

namespace exporter {

// The minimum range of one second keeps bin_of from dividing by zero when all times are equal.
TimeStretches::TimeStretches(double lo, double hi)
    : lo_(lo), bin_seconds_(std::max(hi - lo, 1.0) / bins), marked_(bins, 0) {}

std::size_t TimeStretches::bin_of(double t) const {
    const double at = std::floor((t - lo_) / bin_seconds_);
    // A time equal to hi computes to bin 65536 and is clamped to 65535.
    return static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(bins - 1)));
}

void TimeStretches::mark(double t) {
    marked_[bin_of(t)] = 1;
}

void TimeStretches::split() {
    cuts_.clear();
    const auto first = std::find(marked_.begin(), marked_.end(), 1);
    if (first == marked_.end()) return;
    const auto last = std::find(marked_.rbegin(), marked_.rend(), 1);
    // The inverted ends let the first widen set both lo and hi.
    cuts_.push_back({static_cast<std::size_t>(first - marked_.begin()),
                     static_cast<std::size_t>(marked_.rend() - last) - 1, HUGE_VAL, -HUGE_VAL});
    while (cuts_.size() < max_stretches) {
        double best_share = 0.5;  // a gap shorter than half its stretch stays
        std::size_t best = cuts_.size(), gap_from = 0, gap_to = 0;
        for (std::size_t i = 0; i < cuts_.size(); ++i) {
            const Cut& c = cuts_[i];
            const std::size_t length = c.last - c.first + 1;
            if (static_cast<double>(length) * bin_seconds_ <= min_split) continue;
            std::size_t run_from = 0;
            for (std::size_t b = c.first + 1; b <= c.last; ++b) {
                if (!marked_[b] && marked_[b - 1]) run_from = b;
                if (marked_[b] && !marked_[b - 1]) {
                    const double share = static_cast<double>(b - run_from) / length;
                    // With bins 10 to 29 and 12 to 21 empty, the share is 10 / 20 = 0.5, just
                    // enough to cut into 10 to 11 and 22 to 29.
                    if (share >= best_share) {
                        best_share = share;
                        best = i;
                        gap_from = run_from;
                        gap_to = b - 1;
                    }
                }
            }
        }
        if (best == cuts_.size()) break;
        const Cut before{cuts_[best].first, gap_from - 1, HUGE_VAL, -HUGE_VAL};
        const Cut after{gap_to + 1, cuts_[best].last, HUGE_VAL, -HUGE_VAL};
        cuts_[best] = before;
        // Inserting right behind keeps cuts_ in time order, which index_of relies on.
        cuts_.insert(cuts_.begin() + static_cast<std::ptrdiff_t>(best) + 1, after);
    }
}

std::size_t TimeStretches::index_of(double t) const {
    const std::size_t b = bin_of(t);
    std::size_t i = 0;
    while (i + 1 < cuts_.size() && b > cuts_[i].last) ++i;
    return i;
}

void TimeStretches::widen(double t) {
    // Needs a stretch from split; with none, index 0 would be out of range.
    Cut& c = cuts_[index_of(t)];
    c.lo = std::min(c.lo, t);
    c.hi = std::max(c.hi, t);
}

}  // namespace exporter

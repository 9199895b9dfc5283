// The stretches of time that hold records, for the picture's time panels: files of different
// years side by side (a Rivelon download of 2020 beside today's TRACEL20 log) would leave two
// slivers on an axis of six years. The empty time between stretches is left out, each stretch
// getting a panel of its own, so that its records' times can be read.
//
// A stretch longer than min_split is cut at its longest empty run when that run is at least
// half of it, the stretch with the largest such share first, up to max_stretches. The times
// are marked on a fixed grid of bins over the whole range (memory stays constant); the
// stretches' exact ends come from a second look at the times.
//
// Interface summary:
//   TimeStretches(lo, hi)   over the range of all times (seconds)
//   mark(t)                 first pass: a record's time
//   split()                 the stretches, from the marks
//   count(), index_of(t)    how many; the stretch a time lies in
//   widen(t), lo(i), hi(i)  second pass: each stretch's first and last time
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace exporter {

class TimeStretches {
  public:
    static constexpr std::size_t bins = 65536;
    static constexpr std::size_t max_stretches = 4;
    // A panel's 824 pixels show up to 12 hours to the minute; shorter stretches stay whole.
    static constexpr double min_split = 12 * 3600;

    TimeStretches(double lo, double hi);
    void mark(double t);
    void split();
    std::size_t count() const { return cuts_.size(); }
    std::size_t index_of(double t) const;
    void widen(double t);
    double lo(std::size_t i) const { return cuts_[i].lo; }
    double hi(std::size_t i) const { return cuts_[i].hi; }

  private:
    struct Cut {
        std::size_t first, last;  // bins, both marked
        double lo, hi;            // the times, once widened
    };
    std::size_t bin_of(double t) const;

    double lo_, bin_seconds_;
    std::vector<std::uint8_t> marked_;
    std::vector<Cut> cuts_;
};

}  // namespace exporter

// The axes of the picture: a value range onto pixels, and where its ticks go with their labels.
//
// Interface summary:
//   Scale            a range of values onto a range of pixels (y grows downwards)
//   padded(lo, hi, empty_pad)   the range with a little room at both ends; a range of one value
//                               widened by empty_pad each way
//   Tick             a value and its label
//   number_ticks(lo, hi)        about seven ticks at 1, 2 or 5 times a power of ten
//   log_ticks(lo, hi)           ticks for a logarithmic scale of positive values: 1, 2 and 5
//                               times each power of ten between them, every digit when that
//                               gives fewer than three, number_ticks for a narrow range
//   time_ticks(lo, hi)          ticks at whole seconds, minutes, hours, days, months or years
//                               (values are seconds_of() stamps), labelled as fits their step
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace exporter {

struct Scale {
    double lo, hi;          // values
    double from_px, to_px;  // where lo and hi are drawn
    double at(double value) const { return from_px + (value - lo) / (hi - lo) * (to_px - from_px); }
};

std::pair<double, double> padded(double lo, double hi, double empty_pad);

struct Tick {
    double value;
    std::string label;
};

std::vector<Tick> number_ticks(double lo, double hi);
std::vector<Tick> log_ticks(double lo, double hi);
std::vector<Tick> time_ticks(double lo, double hi);

}  // namespace exporter

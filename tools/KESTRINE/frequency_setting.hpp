// The eight frequency settings freq_1g .. freq_100 taken and put back as one value.
#pragma once

#include "console/console.hpp"
#include "tools/KESTRINE/frequency_entry.hpp"

namespace kestrine {

inline FrequencyDigits frequency_setting() {
    using namespace halvern;
    return {freq_1g, freq_100m, freq_10m, freq_1m, freq_100k, freq_10k, freq_1k, freq_100};
}

inline void set_frequency_setting(const FrequencyDigits& d) {
    using namespace halvern;
    freq_1g = d[0];
    freq_100m = d[1];
    freq_10m = d[2];
    freq_1m = d[3];
    freq_100k = d[4];
    freq_10k = d[5];
    freq_1k = d[6];
    freq_100 = d[7];
}

}  // namespace kestrine

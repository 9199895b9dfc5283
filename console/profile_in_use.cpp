// The profile in use, and the settings set to its defaults.
#include <algorithm>

#include "console/console.hpp"

namespace halvern {

const Profile* profile = nullptr;

void set_defaults() {
    const Defaults& d = profile->defaults;
    base = 0x3F8;  // COM1 in every tool
    rate = d.rate;
    address = d.address;
    filename.fill('\0');
    std::copy_n(d.filename.begin(), std::min(d.filename.size(), filename.size() - 1),
                filename.begin());
    mode = d.mode;
    freq_1g = d.frequency[0];
    freq_100m = d.frequency[1];
    freq_10m = d.frequency[2];
    freq_1m = d.frequency[3];
    freq_100k = d.frequency[4];
    freq_10k = d.frequency[5];
    freq_1k = d.frequency[6];
    freq_100 = d.frequency[7];
}

void use_profile(const Profile& p) {
    profile = &p;
    variant = p.variant;
}

}  // namespace halvern

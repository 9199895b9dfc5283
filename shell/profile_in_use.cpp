// The profile in use, and the settings set to its defaults.
#include <algorithm>

#include "serial/variant.hpp"
#include "settings/choices.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"

namespace halvern {

const Profile* profile = nullptr;

void set_defaults() {
    const Defaults& d = profile->defaults;
    base = ports[0].base;  // COM1 in every tool
    rate = d.rate;
    address = d.address;
    filename.fill('\0');
    std::copy_n(d.filename.begin(), std::min(d.filename.size(), filename.size() - 1),
                filename.begin());
    mode = d.mode;
    set_frequency_digits(d.frequency);
}

void use_profile(const Profile& p) {
    profile = &p;
    variant = p.variant;
}

}  // namespace halvern

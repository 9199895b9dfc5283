/*
 * Keeps the fixed table of instruments that can be served and finds one by its exact name; entries
 * that are not listed are found as well.
 */
#include "instruments/sim/catalogue.hpp"

#include <array>

namespace sim {

std::span<const Served> served_instruments() {
    // Static, so the span and find_served's pointers stay valid after return.
    static const std::array<Served, 5> table{{
        {{"tracelle", tracelle_usage, make_tracelle}, false, true},
        {{"rivelon", rivelon_usage, make_rivelon}, false, true},
        {{"mardock", mardock_usage, make_mardock}, false, true},
        {{"kestrine", kestrine_usage, make_kestrine}, true, true},
        {{"echo", "", make_echo}, false, false},
    }};
    return table;
}

const Served* find_served(std::string_view name) {
    for (const Served& s : served_instruments()) {
        if (s.setup.name == name) return &s;
    }
    return nullptr;
}

}  // namespace sim

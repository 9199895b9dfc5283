// The instruments halvern-sim can serve, by the name typed on its command line.
//
// Besides the four models there is a hidden "echo" instrument (not in the help text) that
// answers every byte with itself: the simulator's own tests use it.
#pragma once

#include <span>
#include <string_view>

#include "instruments/sim/setup.hpp"

namespace sim {

struct Served {
    InstrumentSetup setup;
    bool echoes;  // every byte comes back before any reply (a CI-V bus)
    bool listed;  // named in the help text
};

std::span<const Served> served_instruments();
const Served* find_served(std::string_view name);

std::unique_ptr<instruments::Instrument> make_echo(const Options&, std::string& error);

}  // namespace sim

// The simulator's own options (the cable, the log, the line faults), apart from the options of
// the instrument it serves.
//
// Interface summary:
//   Config                the settings they give
//   read_config           reads them; false with a message for a bad value
//   generic_usage         their help text, one option per line
//   unknown_options       options given that neither the simulator, the instrument's maker nor
//                         its usage text knows
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/faults.hpp"
#include "instruments/sim/setup.hpp"

namespace sim {

struct Config {
    bool help = false;
    bool pace = false;                             // bytes at the rate the tool set
    std::uint32_t latency_ms = 0;                  // bytes to the tool in bursts, this far apart
    std::string link;                              // a symbolic link to the slave
    std::string log;                               // wire log file, "-" for stderr
    std::optional<std::uint32_t> replug_after_ms;  // a new cable this long after unplugging
    instruments::LineFaults faults;
};

extern const std::string_view generic_usage;

bool read_config(const Options& options, Config& config, std::string& error);

std::vector<std::string> unknown_options(const Options& options, std::string_view instrument_usage);

}  // namespace sim

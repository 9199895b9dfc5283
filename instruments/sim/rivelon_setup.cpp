#include "instruments/sim/setup.hpp"

namespace sim {

const std::string_view rivelon_usage = "";

std::unique_ptr<instruments::Instrument> make_rivelon(const Options&, std::string& error) {
    error = "the rivelon model is not built yet";
    return nullptr;
}

}  // namespace sim

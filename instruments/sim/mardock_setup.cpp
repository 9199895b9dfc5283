#include "instruments/sim/setup.hpp"

namespace sim {

const std::string_view mardock_usage = "";

std::unique_ptr<instruments::Instrument> make_mardock(const Options&, std::string& error) {
    error = "the mardock model is not built yet";
    return nullptr;
}

}  // namespace sim

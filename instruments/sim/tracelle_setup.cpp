#include "instruments/sim/setup.hpp"

namespace sim {

const std::string_view tracelle_usage = "";

std::unique_ptr<instruments::Instrument> make_tracelle(const Options&, std::string& error) {
    error = "the tracelle model is not built yet";
    return nullptr;
}

}  // namespace sim

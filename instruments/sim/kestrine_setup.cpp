#include "instruments/sim/setup.hpp"

namespace sim {

const std::string_view kestrine_usage = "";

std::unique_ptr<instruments::Instrument> make_kestrine(const Options&, std::string& error) {
    error = "the kestrine model is not built yet";
    return nullptr;
}

}  // namespace sim

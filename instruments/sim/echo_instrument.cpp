// The hidden "echo" instrument: every byte comes straight back.
#include "instruments/sim/catalogue.hpp"

namespace sim {
namespace {

class Echo final : public instruments::Instrument {
  public:
    std::string_view name() const override { return "echo"; }
    void receive(std::uint8_t byte, instruments::Output& out) override { out.send(byte); }
};

}  // namespace

std::unique_ptr<instruments::Instrument> make_echo(const Options&, std::string&) {
    return std::make_unique<Echo>();
}

}  // namespace sim

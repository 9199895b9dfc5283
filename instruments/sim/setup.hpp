// How halvern-sim builds an instrument from its command line.
//
// Options are "--name=value", "--name value" or "--flag". Each instrument has one make_*
// function (in its own <instrument>_setup.cpp) that reads the options it knows, returns the
// model, or returns nullptr with a message in `error`. An option that neither the simulator,
// the instrument's maker (by asking for it) nor the instrument's usage text ("--name") knows
// is refused as unknown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instrument.hpp"

namespace sim {

class Options {
  public:
    explicit Options(std::vector<std::string> args);
    // The value of --name, if given.
    std::optional<std::string> value(std::string_view name) const;
    bool flag(std::string_view name) const;
    // A number (decimal, or hexadecimal with 0x), `fallback` when absent; sets `error` when
    // the value is not a number.
    long number(std::string_view name, long fallback, std::string& error) const;
    // --rate: one of the data rates the tools' rate dialog offers, 9600 when absent; sets
    // `error` for another.
    std::uint32_t data_rate(std::string& error) const;

    // For the check that every option given is known: the names given ("--" stripped), in
    // order; the names asked for so far; arguments that are no option nor an option's value.
    std::vector<std::string> names() const;
    bool asked(std::string_view name) const;
    const std::vector<std::string>& stray() const { return stray_; }

  private:
    struct Given {
        std::string name;
        std::optional<std::string> value;
    };
    const Given* find(std::string_view name) const;

    std::vector<std::string> args_;
    std::vector<Given> given_;
    std::vector<std::string> stray_;
    mutable std::vector<std::string> asked_;
};

using Maker = std::unique_ptr<instruments::Instrument> (*)(const Options&, std::string& error);

struct InstrumentSetup {
    std::string_view name;   // as typed: tracelle, rivelon, mardock, kestrine
    std::string_view usage;  // the instrument's own options, one per line
    Maker make;
};

std::unique_ptr<instruments::Instrument> make_tracelle(const Options&, std::string& error);
std::unique_ptr<instruments::Instrument> make_rivelon(const Options&, std::string& error);
std::unique_ptr<instruments::Instrument> make_mardock(const Options&, std::string& error);
std::unique_ptr<instruments::Instrument> make_kestrine(const Options&, std::string& error);

extern const std::string_view tracelle_usage;
extern const std::string_view rivelon_usage;
extern const std::string_view mardock_usage;
extern const std::string_view kestrine_usage;

}  // namespace sim

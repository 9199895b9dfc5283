// A simulated instrument: the far end of a serial line, bytes in and bytes out.
//
// Interface summary:
//   Output                   where an instrument's bytes go; each byte carries a delay, counted
//                            in line-status reads of the PC (2 us each in real time on a
//                            pseudo-terminal, exact counts on the in-process line)
//   Instrument::receive      one byte from the PC; the instrument answers through Output
//   Instrument::line_changed the line settings as the PC programmed them (a unit that runs
//                            at one data rate ignores everything at any other rate)
//
// The same model serves the in-process tests (InstrumentPeer in peer.hpp) and halvern-sim
// (a pseudo-terminal). Faults of the line itself (noise, dropped bytes, delays, silence,
// unplugging) wrap an instrument (faults.hpp); faults of the instrument's own replies (refusals,
// wrong identity, bad digits) are options of each model.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/line/line.hpp"

namespace instruments {

class Output {
  public:
    virtual ~Output() = default;
    virtual void send(std::uint8_t byte, std::uint32_t delay_reads = 0) = 0;
};

class Instrument {
  public:
    virtual ~Instrument() = default;
    virtual std::string_view name() const = 0;
    virtual void line_changed(const pc::LineParams& /*params*/) {}
    virtual void receive(std::uint8_t byte, Output& out) = 0;
};

}  // namespace instruments

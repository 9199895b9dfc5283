// An instrument model on the in-process line of the tests.
#pragma once

#include "instruments/instrument.hpp"
#include "platform/line/peer_backend.hpp"

namespace instruments {

// Joins an Instrument to the line by passing parameter changes and bytes on to it. It holds only a
// reference, so the instrument must outlive the peer.
class InstrumentPeer final : public pc::Peer {
  public:
    explicit InstrumentPeer(Instrument& instrument) : instrument_(instrument) {}

    void line_changed(const pc::LineParams& params) override { instrument_.line_changed(params); }
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        // Lives on the stack for this one byte, so the instrument must not keep a reference to it
        // after receive returns.
        LineOutput out{line};
        instrument_.receive(byte, out);
    }

  private:
    struct LineOutput final : Output {
        explicit LineOutput(pc::PeerBackend& l) : line(l) {}
        void send(std::uint8_t byte, std::uint32_t delay_reads) override {
            line.send(byte, delay_reads);
        }
        pc::PeerBackend& line;
    };
    Instrument& instrument_;
};

}  // namespace instruments

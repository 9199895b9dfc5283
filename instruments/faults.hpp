// Faults of the line itself, wrapped around any instrument model.
//
// Interface summary:
//   LineFaults        what to inject; every fault is off by default (all zero / false)
//   FaultCounts       what was injected so far, for tests and benchmarks to report
//   FaultyInstrument  an Instrument that passes bytes to and from an inner model and applies
//                     LineFaults on the way; deterministic for a given seed
//   describe(counts)  one line of text: "replies 12, noise 3, dropped 1, ..."
//
// A reply is what the inner model sends in answer to one received byte (within one receive()
// call): protocol-neutral, and for every model a whole frame or line, since the models answer
// at a request's last byte. With `echoes` (a CI-V bus, where every byte comes back) the first
// byte of each answer is the echo, which is not part of the reply.
//
// Byte faults (noise, drop) act on every byte to the PC, injected ones and echoes included.
// Reply faults (delay, silence, garbage, stale, long) act on replies only. Bytes from the PC
// pass unchanged, except that an unplugged line loses them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instrument.hpp"

namespace instruments {

struct LineFaults {
    std::uint32_t noise = 0;         // 1 in `noise` bytes to the PC becomes another value; 0 none
    std::uint32_t drop = 0;          // 1 in `drop` bytes to the PC is lost; 0 none
    std::uint32_t reply_delay = 0;   // extra status reads before the first byte of every reply
    std::uint32_t silent_after = 0;  // after this many replies nothing more is answered; 0 never
    std::uint32_t garbage = 0;       // random bytes sent straight after every reply
    bool stale = false;              // one stray byte after every reply (and after its garbage),
                                     // left waiting in the UART for the next exchange
    bool long_replies = false;       // filler before every reply's last byte, to long_reply_length
    std::uint64_t unplug_after = 0;  // the line goes dead at this byte from the PC (it is lost
                                     // too); 0 never. One-shot: replug() brings it back for good.
    bool echoes = false;             // the model echoes every byte; echoes are not replies
    std::uint64_t seed = 1;          // same seed, same bytes in: same bytes out
    friend bool operator==(const LineFaults&, const LineFaults&) = default;
};

// Filler of a long reply: not a terminator (FD, CR) nor any CI-V code.
constexpr std::uint8_t long_reply_filler = 0x30;
constexpr std::size_t long_reply_length = 40;

struct FaultCounts {
    std::uint64_t received = 0;    // bytes from the PC, lost ones included
    std::uint64_t sent = 0;        // bytes put on the line to the PC, injected ones included
    std::uint64_t replies = 0;     // replies the model made, silenced ones included
    std::uint64_t noisy = 0;       // bytes changed
    std::uint64_t dropped = 0;     // bytes lost on the way to the PC
    std::uint64_t delayed = 0;     // replies delayed
    std::uint64_t silenced = 0;    // replies not sent
    std::uint64_t garbage = 0;     // garbage bytes sent
    std::uint64_t stale = 0;       // stale bytes sent
    std::uint64_t lengthened = 0;  // replies made longer
    std::uint64_t lost = 0;        // bytes from the PC lost while unplugged
    std::uint64_t unplugs = 0;
    friend bool operator==(const FaultCounts&, const FaultCounts&) = default;
};

std::string describe(const FaultCounts& counts);

class FaultyInstrument final : public Instrument {
  public:
    FaultyInstrument(Instrument& inner, const LineFaults& faults);

    std::string_view name() const override { return inner_.name(); }
    void line_changed(const pc::LineParams& params) override { inner_.line_changed(params); }
    void receive(std::uint8_t byte, Output& out) override;

    const LineFaults& faults() const { return faults_; }
    const FaultCounts& counts() const { return counts_; }
    // Unplugged (after unplug_after bytes, or by unplug()): nothing reaches the model and
    // nothing comes back until replug().
    bool unplugged() const { return unplugged_; }
    void unplug();
    void replug() { unplugged_ = false; }

  private:
    struct Byte {
        std::uint8_t value;
        std::uint32_t delay_reads;
    };
    struct Collector;

    std::uint64_t random();
    bool one_in(std::uint32_t n) { return n != 0 && random() % n == 0; }
    std::uint8_t random_byte() { return static_cast<std::uint8_t>(random()); }
    void shape_reply(std::vector<Byte>& reply);
    void put(Byte byte, Output& out);

    Instrument& inner_;
    LineFaults faults_;
    FaultCounts counts_;
    std::uint64_t state_;
    std::uint32_t carried_delay_ = 0;  // delay of a dropped byte, added to the next one
    bool unplugged_ = false;
};

}  // namespace instruments

/*
 * Passes bytes to an inner instrument and alters what comes back, as faults_ asks. receive()
 * collects the whole answer, sends the echo ahead, has shape_reply() change the rest and hands
 * each byte to put(), where drop and noise strike. The random choices draw on one sequence in
 * state_, so adding, removing or reordering a draw changes the output that a given seed yields.
 */
#include "instruments/faults.hpp"

#include <utility>

namespace instruments {

// Gathers what the inner model sends during one receive() call, so that the answer can be
// shaped as a whole before it goes on the line.
struct FaultyInstrument::Collector final : Output {
    void send(std::uint8_t byte, std::uint32_t delay_reads) override {
        bytes.push_back({byte, delay_reads});
    }
    std::vector<Byte> bytes;
};

// The inner model is held by reference and must outlive this object.
FaultyInstrument::FaultyInstrument(Instrument& inner, const LineFaults& faults)
    : inner_(inner), faults_(faults), state_(faults.seed) {}

// splitmix64: small, fast, and the same sequence on every platform.
std::uint64_t FaultyInstrument::random() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void FaultyInstrument::unplug() {
    if (unplugged_) return;
    unplugged_ = true;
    ++counts_.unplugs;
}

void FaultyInstrument::receive(std::uint8_t byte, Output& out) {
    ++counts_.received;
    // The count only grows, so equality holds once: with unplug_after at 3, bytes 1 and 2 pass,
    // byte 3 is lost, and after replug() the test cannot match again.
    if (faults_.unplug_after != 0 && counts_.received == faults_.unplug_after) unplug();
    if (unplugged_) {
        ++counts_.lost;
        return;
    }
    Collector answer;
    inner_.receive(byte, answer);
    auto reply_start = answer.bytes.begin();
    // Sent before the silence check, so a silenced model still echoes.
    if (faults_.echoes && reply_start != answer.bytes.end()) put(*reply_start++, out);
    std::vector<Byte> reply(reply_start, answer.bytes.end());
    if (reply.empty()) return;
    ++counts_.replies;
    // The current reply is already counted: with silent_after at 2, the third is the first one
    // withheld.
    if (faults_.silent_after != 0 && counts_.replies > faults_.silent_after) {
        ++counts_.silenced;
        return;
    }
    shape_reply(reply);
    for (const Byte& b : reply) put(b, out);
}

void FaultyInstrument::shape_reply(std::vector<Byte>& reply) {
    if (faults_.long_replies && reply.size() < long_reply_length) {
        // Filler goes in before the last byte, so the terminator still ends the reply; 6 bytes get
        // 34 of filler. The reply must not be empty here, which receive() ensures.
        reply.insert(reply.end() - 1, long_reply_length - reply.size(), Byte{long_reply_filler, 0});
        ++counts_.lengthened;
    }
    if (faults_.reply_delay != 0) {
        reply.front().delay_reads += faults_.reply_delay;
        ++counts_.delayed;
    }
    for (std::uint32_t i = 0; i < faults_.garbage; ++i) reply.push_back({random_byte(), 0});
    counts_.garbage += faults_.garbage;
    if (faults_.stale) {
        reply.push_back({random_byte(), 0});
        ++counts_.stale;
    }
}

void FaultyInstrument::put(Byte byte, Output& out) {
    // Adding the carried delay before the drop test lets losses in a row accumulate: dropped bytes
    // with delays 5 and 2 leave 7 for the next byte, even if that belongs to a later answer.
    byte.delay_reads += carried_delay_;
    carried_delay_ = 0;
    if (one_in(faults_.drop)) {
        carried_delay_ = byte.delay_reads;  // the time passes all the same
        ++counts_.dropped;
        return;
    }
    if (one_in(faults_.noise)) {
        byte.value ^= static_cast<std::uint8_t>(1 + random() % 255);  // never the same value
        ++counts_.noisy;
    }
    ++counts_.sent;
    out.send(byte.value, byte.delay_reads);
}

std::string describe(const FaultCounts& c) {
    const std::pair<std::string_view, std::uint64_t> items[] = {
        {"received", c.received}, {"sent", c.sent},       {"replies", c.replies},
        {"noise", c.noisy},       {"dropped", c.dropped}, {"delayed", c.delayed},
        {"silenced", c.silenced}, {"garbage", c.garbage}, {"stale", c.stale},
        {"long", c.lengthened},   {"lost", c.lost},       {"unplugs", c.unplugs},
    };
    std::string text;
    for (const auto& [name, count] : items) {
        if (!text.empty()) text += ", ";
        text += name;
        text += ' ';
        text += std::to_string(count);
    }
    return text;
}

}  // namespace instruments

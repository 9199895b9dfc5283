// The simulated Tracelle: a handheld frequency recorder on bus address 9E.
//
// Interface summary:
//   TracelleMemory      one memory: frequency in Hz (ten digits), count (five digits), and the
//                       count's unused top digit as the recorder sends it
//   TracelleSettings    its content (memory table, identity, current frequency over time) and
//                       the faults of its own replies (refusals, bad digits, wrong identity,
//                       reply delay)
//   Tracelle            the model; answers 7F 09, 7F 22 mm, 7F 23 mm and 03 from the controller
//                       E0, and nothing that is not addressed to it
//   Tracelle::heard     called for every request it answers, before the reply goes out (a test
//                       presses a key at a chosen moment)
//   tracelle_count_bytes  the recorder's packed-decimal count (its frequencies are the CI-V
//                       form of civ_frame.hpp)
//
// Replies: identification FE FE E0 9E 7F 09 "TRL" d d FD; memory frequency ... 7F 22 f f f f f FD
// (least significant pair first); memory count ... 7F 23 c c c FD (five digits, most significant
// first); current frequency ... 03 f f f f f FD; a refusal FE FE E0 9E FA FD. A memory past the
// table's end is empty: frequency all zero, count 00 00 00.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instruments/civ_frame.hpp"
#include "instruments/instrument.hpp"
#include "platform/monotonic_clock.hpp"

namespace instruments {

struct TracelleMemory {
    std::uint64_t frequency_hz = 0;  // 0 .. 9,999,999,999
    std::uint32_t count = 0;         // 0 .. 99,999
    std::uint8_t top_digit = 0;      // the count's first digit, which carries no meaning
};

enum class TracelleReply : std::uint8_t { identification, frequency, count, current };
constexpr std::size_t tracelle_reply_kinds = 4;

struct TracelleRequest {
    TracelleReply kind;
    int memory = -1;  // 0..9999 for the memory requests
    long index = -1;  // current-frequency requests so far, from 0
};

struct TracelleSettings {
    static constexpr std::size_t max_memories = 10000;
    static constexpr int always = -1;

    std::vector<TracelleMemory> memories;
    std::string identity = "TRL";  // three characters
    std::array<std::uint8_t, 2> identity_digits{0x20, 0x01};
    // The current frequency, one value per answered request, the last repeating. Empty: it wanders
    // among a few channels over real time.
    std::vector<std::uint64_t> log_sequence;
    // Not 0: each frequency of the sequence holds for this many requests, and the sequence
    // starts over after its last (hours of logging from a short list).
    long log_cycle = 0;

    // Faults of the recorder's own replies.
    std::optional<int> refuse_from;  // NG for this memory and every one after it
    int refuse_zero = 0;             // NG for the first n requests of memory 0000 (always: -1)
    int refuse_current = 0;          // NG for the first n current-frequency requests (always: -1)
    // Replies of each kind (TracelleReply) with an invalid packed-decimal byte (always: -1).
    std::array<int, tracelle_reply_kinds> bad_digits{};
    // Status reads before the first byte of each reply of a kind (its refusals included).
    std::array<std::uint32_t, tracelle_reply_kinds> reply_delay{};
};

class Tracelle final : public Instrument {
  public:
    static constexpr std::uint8_t bus_address = 0x9E;
    static constexpr std::uint32_t bits_per_second = 9600;

    explicit Tracelle(TracelleSettings settings = {});

    std::string_view name() const override { return "tracelle"; }
    void line_changed(const pc::LineParams& params) override;
    void receive(std::uint8_t byte, Output& out) override;

    TracelleSettings& settings() { return settings_; }
    std::function<void(const TracelleRequest&)> heard;

  private:
    void answer(Output& out);
    void answer_memory(std::uint8_t sub, Output& out);
    void answer_current(Output& out);
    std::uint64_t current_frequency();
    bool spoil(TracelleReply kind);
    void send(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> data,
              TracelleReply kind, Output& out);
    void refuse(Output& out, std::uint32_t delay_reads = 0);
    void emit(std::span<const std::uint8_t> frame, std::uint32_t delay_reads, Output& out) const;
    std::uint32_t delay(TracelleReply kind) const {
        return settings_.reply_delay[static_cast<std::size_t>(kind)];
    }

    TracelleSettings settings_;
    FrameReader reader_;
    bool wrong_rate_ = false;
    long current_requests_ = 0;
    long current_answers_ = 0;  // the place in the log sequence
    int zero_requests_ = 0;
    int refused_current_ = 0;
    std::array<int, tracelle_reply_kinds> spoiled_{};
    pc::Nanoseconds start_ = pc::monotonic_now();  // the program's one clock
};

// Five digits behind the unused top digit, most significant first: 12345 is 01 23 45.
std::array<std::uint8_t, 3> tracelle_count_bytes(std::uint32_t count, std::uint8_t top_digit = 0);

}  // namespace instruments

// The Mardock frequency data unit: a table of frequency memories behind a CI-V style bus address.
//
// Interface summary:
//   MardockMemory       one memory: frequency in hertz, count (0 marks an empty memory)
//   MardockSettings     address (B0..BF), data rate, the memory table, identity, and the faults of
//                       the unit's own replies
//   Mardock             the model; it hears only frames sent at its own data rate, to its own
//                       address, from the controller E0, and answers:
//                         7F 09        FE FE E0 adr 7F 09 "MDK" d d d FD
//                         7F 40 m m    FE FE E0 adr 7F 40 f f f f f FD (least significant first)
//                         7F 41 m m    FE FE E0 adr 7F 41 c c c FD (most significant first)
//                       and NG (FE FE E0 adr FA FD) to anything else addressed to it. A memory past
//                       the end of the table is empty: count 00 00 00.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "instruments/civ_frame.hpp"
#include "instruments/instrument.hpp"

namespace instruments {

struct MardockMemory {
    std::uint64_t frequency_hz = 0;  // ten digits: 0 .. 9,999,999,999
    std::uint32_t count = 0;         // six digits: 0 .. 999,999
    friend bool operator==(const MardockMemory&, const MardockMemory&) = default;
};

constexpr std::size_t mardock_capacity = 10'000;

// The three replies that carry packed-decimal data.
enum class MardockReply : std::uint8_t { identity, frequency, count };

// Replies of one kind whose first data byte is not valid packed decimal.
struct BadDigits {
    bool active = false;
    std::uint16_t from_memory = 0;                                    // memory replies only
    std::uint32_t times = std::numeric_limits<std::uint32_t>::max();  // then good replies again
};

struct MardockSettings {
    std::uint8_t address = 0xB0;
    std::uint32_t bits_per_second = 9600;
    std::vector<MardockMemory> memories;
    std::array<std::uint8_t, 3> identity_digits{0x01, 0x04, 0x07};

    // Faults of the unit's own replies.
    std::optional<std::uint16_t> refuse_at;   // NG to both requests of this memory
    std::optional<MardockReply> refuse_zero;  // NG to this request of memory 0000 only
    std::string identity = "MDK";
    int identity_digit_bytes = 3;
    std::array<BadDigits, 3> bad_digits{};  // by MardockReply
    std::uint32_t reply_delay = 0;          // status reads before the first byte of each reply
};

class Mardock final : public Instrument {
  public:
    explicit Mardock(MardockSettings settings);

    std::string_view name() const override { return "mardock"; }
    void line_changed(const pc::LineParams& params) override;
    void receive(std::uint8_t byte, Output& out) override;

    const MardockSettings& settings() const { return settings_; }
    // Frames the unit has answered so far.
    std::uint32_t answered() const { return answered_; }

  private:
    void answer(Output& out);
    void identify(Output& out);
    void memory(MardockReply kind, std::uint8_t high, std::uint8_t low, Output& out);
    void refuse(Output& out);
    void reply(const std::uint8_t* bytes, std::size_t length, Output& out);
    // Spoils the first data byte when the fault for this kind of reply applies.
    void spoil(MardockReply kind, std::uint16_t memory_number, std::uint8_t& byte);

    MardockSettings settings_;
    FrameReader reader_;
    bool hears_ = false;  // the line runs at the unit's data rate and format
    std::uint32_t answered_ = 0;
    std::array<std::uint32_t, 3> spoiled_{};  // bad replies sent so far, by kind
};

}  // namespace instruments

// The Kestrine interface board with its receiver, on a CI-V bus.
//
// Interface summary:
//   Receiver            what the receiver is tuned to: CI-V mode code, filter, frequency in hertz
//   receiver_takes()    whether the receiver can be tuned to a frequency / set to a mode
//   mode_name()         "AM", "NFM", "WFM" for the receiver's modes
//   receiver_status()   "receiver: NFM 162.550000 MHz"
//   Echo                the bus echo: every byte the PC sends comes straight back (bus), or the
//                       faults none (a cable without the bus converter) and wrong (a bad converter)
//   KestrineSettings    address (80..8F), data rate, the receiver at power-on, identity, and the
//                       faults of the board's own replies
//   Kestrine            the model. The bus echoes every byte at once, whatever its address or
//                       rate. The board hears only frames sent at its own data rate (8N1) to its
//                       own address, and answers the frame's source:
//                         7F 09          7F 09 "KST" d d         identification
//                         7F 02          FB                      OK
//                         03             03 f0 f1 f2 f3 f4       read frequency
//                         04             04 mode filter          read mode
//                         05 f0..f4      FB, or FA when the receiver cannot take it
//                         06 mode [fil]  FB, or FA when the receiver cannot take it
//                       and FA (NG) to anything else addressed to it. Frequencies travel as five
//                       packed-decimal bytes, least significant pair first.
//
// Faults of the line (reply delays, noise, silence ...) come from FaultyInstrument (faults.hpp),
// with `echoes` set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "instruments/civ_frame.hpp"
#include "instruments/instrument.hpp"

namespace instruments {

namespace civ_mode {
constexpr std::uint8_t am = 0x02;
constexpr std::uint8_t fm = 0x05;  // narrow FM, "NFM" on the tool
constexpr std::uint8_t wfm = 0x06;
}  // namespace civ_mode

struct Receiver {
    std::uint8_t mode = civ_mode::wfm;
    std::uint8_t filter = 1;                  // CI-V filter 1 (wide) .. 3 (narrow)
    std::uint64_t frequency_hz = 98'500'000;  // ten digits at most
    friend bool operator==(const Receiver&, const Receiver&) = default;
};

// The receiver's tuning range: 25 to 520 MHz and 760 to 1300 MHz (the gap is not covered).
bool receiver_takes_frequency(std::uint64_t hz);
bool receiver_takes_mode(std::uint8_t mode);
bool receiver_takes_filter(std::uint8_t filter);
// "AM", "NFM", "WFM"; "?" for a code the receiver has not.
std::string_view mode_name(std::uint8_t mode);
// "receiver: NFM 162.550000 MHz"
std::string receiver_status(const Receiver& receiver);

enum class Echo : std::uint8_t { bus, none, wrong };

struct KestrineSettings {
    std::uint8_t address = 0x80;
    std::uint32_t bits_per_second = 9600;
    Receiver receiver{};

    std::string identity = "KST";
    std::array<std::uint8_t, 2> identity_digits{0x01, 0x00};  // board firmware 1.00

    // Faults.
    bool refuse_mode = false;       // NG to every set-mode request
    bool refuse_frequency = false;  // NG to every set-frequency request
    Echo echo = Echo::bus;
};

class Kestrine final : public Instrument {
  public:
    explicit Kestrine(KestrineSettings settings);

    std::string_view name() const override { return "kestrine"; }
    void line_changed(const pc::LineParams& params) override;
    void receive(std::uint8_t byte, Output& out) override;

    const KestrineSettings& settings() const { return settings_; }
    const Receiver& receiver() const { return receiver_; }
    // Frames the board has answered so far.
    std::uint32_t answered() const { return answered_; }
    // Called after every set request the receiver accepted.
    void on_change(std::function<void(const Receiver&)> listener) {
        listener_ = std::move(listener);
    }

  private:
    void answer(Output& out);
    void board_command(std::span<const std::uint8_t> data, Output& out);
    void report_frequency(Output& out);
    void report_mode(Output& out);
    void set_frequency(std::span<const std::uint8_t> data, Output& out);
    void set_mode(std::span<const std::uint8_t> data, Output& out);
    void refuse(Output& out);
    void accepted(Output& out);
    void reply(std::span<const std::uint8_t> body, Output& out);

    KestrineSettings settings_;
    Receiver receiver_;
    FrameReader reader_;
    bool hears_ = false;  // the line runs at the board's data rate and format
    std::uint32_t answered_ = 0;
    std::function<void(const Receiver&)> listener_;
};

}  // namespace instruments

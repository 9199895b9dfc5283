// Binary frames as an instrument on a CI-V style bus hears them: preamble FE FE, destination,
// source, command, data, end byte FD.
//
// FrameReader collects bytes into a frame. A frame starts at FE FE (further FE bytes are still
// preamble), ends at FD, and is dropped when it grows past 32 bytes. Collision code FC
// discards the frame under way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "serial/command_codes.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/frequency_bytes.hpp"
#include "serial/packed_decimal.hpp"

namespace instruments {

// The frame's bytes, its command codes and its packed decimal are those the tools send and read.
using halvern::controller;
using halvern::ng_code;
using halvern::ok_code;
using halvern::preamble;
constexpr std::uint8_t end_of_frame = halvern::end_byte;

using halvern::extended_command;
using halvern::identification_sub;
using halvern::read_frequency_command;
using halvern::read_mode_command;
using halvern::set_frequency_command;
using halvern::set_mode_command;

class FrameReader {
  public:
    // Feeds one byte; returns true when a whole frame (FE FE .. FD) has just been completed.
    bool feed(std::uint8_t byte);
    // The last completed frame, FE FE through FD.
    std::span<const std::uint8_t> frame() const { return {bytes_.data(), length_}; }
    std::uint8_t destination() const { return length_ > 2 ? bytes_[2] : 0; }
    std::uint8_t source() const { return length_ > 3 ? bytes_[3] : 0; }
    std::uint8_t command() const { return length_ > 4 ? bytes_[4] : 0; }
    // Bytes between the command byte and FD.
    std::span<const std::uint8_t> data() const {
        return length_ > 6 ? std::span<const std::uint8_t>{bytes_.data() + 5, length_ - 6}
                           : std::span<const std::uint8_t>{};
    }

  private:
    std::array<std::uint8_t, 32> bytes_{};
    std::size_t length_ = 0;
    bool complete_ = false;
};

using halvern::decimal;
using halvern::is_packed;
using halvern::packed;
using halvern::packed_pair;

// Frequency <-> the five packed-decimal bytes of CI-V (serial/frequency_bytes.hpp); no
// frequency from bytes that are not five valid packed-decimal bytes.
using halvern::frequency_bytes;
std::optional<std::uint64_t> frequency_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace instruments

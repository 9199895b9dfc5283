#include "instruments/civ_frame.hpp"

#include <algorithm>

namespace instruments {

bool FrameReader::feed(std::uint8_t byte) {
    if (complete_) {
        length_ = 0;
        complete_ = false;
    }
    if (byte == 0xFC) {  // a collision on the bus: what was under way is lost
        length_ = 0;
        return false;
    }
    if (length_ < 2) {
        if (byte == preamble) {
            bytes_[length_++] = byte;
        } else {
            length_ = 0;
        }
        return false;
    }
    if (length_ == 2 && byte == preamble) return false;  // a longer preamble
    if (length_ == bytes_.size()) {                      // too long for any frame: drop it
        length_ = 0;
        return false;
    }
    bytes_[length_++] = byte;
    if (byte == end_of_frame) {
        // Set even for a frame too short to report: FE FE FD returns false, and the next byte
        // still starts afresh.
        complete_ = true;
        return length_ >= 5;
    }
    return false;
}

std::optional<std::uint64_t> frequency_from_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 5 || !std::all_of(bytes.begin(), bytes.end(), is_packed)) {
        return std::nullopt;
    }
    return halvern::frequency_hz(bytes.first<5>());
}

}  // namespace instruments

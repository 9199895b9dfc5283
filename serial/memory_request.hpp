// The memory request of the frequency-memory downloads: 7F, the sub-command that names what is
// asked of the memory, and the memory number's two bytes; under the retry rule, each reply
// checked against its layout. The two replies echo 7F and the sub-command: the memory's
// frequency (five packed bytes) or its count (three), found in `response` after them.
#pragma once

#include <cstdint>
#include <span>

#include "serial/binary_frame.hpp"
#include "serial/command_codes.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/frequency_bytes.hpp"
#include "serial/memory_number.hpp"
#include "serial/packed_decimal.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"

namespace halvern {

using CountBytes = std::span<const std::uint8_t, 3>;

constexpr std::size_t memory_reply_data = 6;  // the header, 7F and the sub-command before it

// clang-format off
constexpr auto memory_frequency_reply(std::uint8_t sub) {
    return reply_layout(is(extended_command), is(sub),
                        packed_byte(), packed_byte(), packed_byte(), packed_byte(), packed_byte());
}
constexpr auto memory_count_reply(std::uint8_t sub) {
    return reply_layout(is(extended_command), is(sub), packed_byte(), packed_byte(), packed_byte());
}
// clang-format on

inline FrequencyBytes frequency_in_reply() {
    return FrequencyBytes{response.data() + memory_reply_data, 5};
}
inline CountBytes count_in_reply() {
    return CountBytes{response.data() + memory_reply_data, 3};
}
// The count's six digits as a number.
constexpr std::uint32_t count_of(CountBytes count) {
    return static_cast<std::uint32_t>(decimal(count[0]) * 10'000 + decimal(count[1]) * 100 +
                                      decimal(count[2]));
}
// A count of 000000: the memory holds nothing, and the memories after it neither.
inline bool empty_memory_in_reply() {
    const CountBytes count = count_in_reply();
    return count[0] == 0 && count[1] == 0 && count[2] == 0;
}

// `refusal`: what the instrument's NG frame means for this memory.
inline Outcome request_memory(std::uint8_t sub, const MemoryNumber& memory,
                              std::span<const Position> layout, Verdict refusal) {
    return request({extended_command, sub, memory.high_byte(), memory.low_byte()}, layout, refusal);
}

}  // namespace halvern

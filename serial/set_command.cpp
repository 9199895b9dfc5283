// Requests into `command`: a binary frame with its end marker, or an ASCII line with its CR.
// Bytes behind the request are left as they were; they are never sent.
#include "serial/set_command.hpp"

#include <algorithm>

#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"

namespace halvern {

namespace {
// Copies as much of the request as fits and puts `last` behind it where there is room.
template <class Bytes>
void fill_command(const Bytes& bytes, std::uint8_t last) {
    const std::size_t count = std::min(bytes.size(), command.size());
    std::transform(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count),
                   command.begin(), [](auto b) { return static_cast<std::uint8_t>(b); });
    if (count < command.size()) command[count] = last;
}
}  // namespace

void set_command(std::span<const std::uint8_t> frame) {
    fill_command(frame, end_marker);
}
void set_command(std::string_view line) {
    fill_command(line, carriage_return);
}

}  // namespace halvern

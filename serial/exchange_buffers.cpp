// The two exchange buffers and the program's serial variant.
#include "serial/exchange_buffers.hpp"

#include "serial/variant.hpp"

namespace halvern {

const Variant* variant = nullptr;

std::array<std::uint8_t, 32> command{};
std::array<std::uint8_t, 32> response{};
std::size_t reply_length = 0;

}  // namespace halvern

// Where the PC's four serial ports are: the I/O base of COM1 to COM4.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

constexpr std::array<std::uint16_t, 4> com_bases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

}  // namespace pc

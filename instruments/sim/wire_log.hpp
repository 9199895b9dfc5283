// A readable record of the cable for debugging: one line per burst of bytes in each direction
// and one per event (line settings, unplugging), each with the time since the start.
//
//     0.104211 line 9600 8N1
//     0.104342 in  FE FE 9E E0 7F 09 FD
//     0.111630 out FE FE E0 9E 7F 09 54 52 4C 01 23 FD
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "instruments/sim/pacing.hpp"
#include "platform/failure.hpp"

namespace sim {

class WireLog {
  public:
    WireLog() = default;
    ~WireLog();
    WireLog(const WireLog&) = delete;
    WireLog& operator=(const WireLog&) = delete;

    // "-" is stderr; an empty path logs nothing.
    pc::Result<void> open(const std::string& path);
    void bytes(std::string_view direction, std::span<const std::uint8_t> bytes);
    void note(std::string_view text);

  private:
    void stamp();
    std::FILE* file_ = nullptr;
    Nanos start_ = now();
};

}  // namespace sim

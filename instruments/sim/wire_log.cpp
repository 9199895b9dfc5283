/*
 * Writes time-stamped lines to a file or to stderr, flushing each so that it can be followed live.
 * Until open() has set file_, bytes() and note() do nothing, so callers need not ask whether
 * logging is on.
 */
#include "instruments/sim/wire_log.hpp"

#include "platform/monotonic_clock.hpp"

namespace sim {

WireLog::~WireLog() {
    // stderr belongs to the whole program and stays open.
    if (file_ && file_ != stderr) std::fclose(file_);
}

pc::Result<void> WireLog::open(const std::string& path) {
    if (path.empty()) return {};
    file_ = path == "-" ? stderr : std::fopen(path.c_str(), "a");
    if (!file_) return pc::errno_failure_of(path);
    return {};
}

void WireLog::stamp() {
    // 1,234,567,890 ns after the start prints as "   1.234567 ".
    Nanos t = now() - start_;
    std::fprintf(file_, "%4lld.%06lld ", static_cast<long long>(t / pc::nanoseconds_per_second),
                 static_cast<long long>(t % pc::nanoseconds_per_second / 1000));
}

void WireLog::bytes(std::string_view direction, std::span<const std::uint8_t> bytes) {
    if (!file_ || bytes.empty()) return;
    stamp();
    // Padding to three columns lines up the bytes after "in" and "out".
    std::fprintf(file_, "%-3.*s", static_cast<int>(direction.size()), direction.data());
    for (std::uint8_t b : bytes) std::fprintf(file_, " %02X", b);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void WireLog::note(std::string_view text) {
    if (!file_) return;
    stamp();
    std::fprintf(file_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

}  // namespace sim

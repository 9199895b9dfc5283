#include "platform/service_manager.hpp"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/monotonic_clock.hpp"

namespace pc {
namespace {

constexpr std::int64_t ping_interval = 1'000'000'000;  // ns; a watchdog is tens of seconds

bool told_ready = false;

// Whether the unit asked for a watchdog, read once.
bool watched() {
    static const bool watchdog = sd_watchdog_enabled(0, nullptr) > 0;
    return watchdog;
}

}  // namespace

void service_ready() {
    if (told_ready) return;
    told_ready = true;
    sd_notify(0, "READY=1");
}

void service_status(std::string_view text) {
    if (std::getenv("NOTIFY_SOCKET") == nullptr) return;
    const std::string message = "STATUS=" + std::string(text);
    sd_notify(0, message.c_str());
}

void service_alive() {
    static std::int64_t last = -ping_interval;
    if (!watched()) return;
    const std::int64_t now = monotonic_now();
    if (now - last < ping_interval) return;
    last = now;
    sd_notify(0, "WATCHDOG=1");
}

// $JOURNAL_STREAM is "device:inode" of the journal's stream; stderr is it when they match.
std::string journal_prefix(int priority) {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat err {};
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (stream == nullptr || std::sscanf(stream, "%llu:%llu", &device, &inode) != 2 ||
        ::fstat(STDERR_FILENO, &err) != 0 || err.st_dev != device || err.st_ino != inode) {
        return {};
    }
    return "<" + std::to_string(priority) + ">";
}

}  // namespace pc

#include "platform/line/rx_trigger.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>

#include "platform/failure.hpp"
#include "platform/line/wire_trace.hpp"

namespace pc {
namespace {

// The attribute's text without its newline; empty when it cannot be read (no such attribute,
// or a UART without a FIFO, which answers EINVAL).
std::string read_value(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, 16> text{};
    const ssize_t n = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    if (n <= 0) return {};
    std::string value(text.data(), static_cast<std::size_t>(n));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

// The failure is the open's or the write's.
Result<void> write_value(const std::string& file, const std::string& value) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return errno_failure();
    Result<void> written;
    if (::write(fd, value.data(), value.size()) != static_cast<ssize_t>(value.size())) {
        written = errno_failure();
    }
    ::close(fd);
    return written;
}

}  // namespace

RxTrigger::RxTrigger(std::string sysfs) : sysfs_(std::move(sysfs)) {}

RxTrigger::~RxTrigger() {
    give_back();
}

// By device number, so that a link such as /dev/serial/by-id/... finds the same attribute.
void RxTrigger::take(int fd, int com) {
    give_back();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return;
    const std::string file = sysfs_ + "/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                             std::to_string(minor(info.st_rdev)) + "/rx_trig_bytes";
    const std::string old = read_value(file);
    if (old.empty() || old == "1") return;
    if (const Result<void> written = write_value(file, "1"); !written) {
        if (!told_) {
            trace_note(com, "receive trigger left at " + old + " bytes: rx_trig_bytes " +
                                written.failure().text + " (a udev rule can set it to 1)");
        }
        told_ = true;
        return;
    }
    attribute_ = file;
    old_ = old;
}

void RxTrigger::give_back() {
    if (attribute_.empty()) return;
    // The port is let go whether or not its old value goes back.
    [[maybe_unused]] const Result<void> put_back = write_value(attribute_, old_);
    attribute_.clear();
}

}  // namespace pc

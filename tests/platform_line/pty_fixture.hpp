// A pseudo-terminal pair for the device line: the backend opens the slave, the test plays the
// far end on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.hpp"

namespace uart_test {

class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            slave_ = ::ptsname(master_);
        }
    }
    ~Pty() { close_master(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    int master() const { return master_; }
    void close_master() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    void write(const std::vector<std::uint8_t>& bytes) const {
        [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
    }
    // Up to `count` bytes the PC sent, waiting at most `timeout_ms` for each.
    std::vector<std::uint8_t> read(std::size_t count, int timeout_ms = 2000) const {
        std::vector<std::uint8_t> got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) break;
            std::uint8_t b[256];
            const ssize_t n = ::read(master_, b, std::min(sizeof b, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), b, b + n);
        }
        return got;
    }
    termios master_settings() const {
        termios t{};
        ::tcgetattr(master_, &t);
        return t;
    }

  private:
    int master_ = -1;
    std::string slave_;
};

// Whether a test can ask a tty for its exclusive mode: qemu-user does not pass TIOCGEXCL on
// (ENOSYS), though the TIOCEXCL that the line sets works under it.
inline bool exclusive_mode_readable(const Pty& pty) {
    const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int on = 0;
    const bool readable = fd >= 0 && (::ioctl(fd, TIOCGEXCL, &on) == 0 || errno != ENOSYS);
    if (fd >= 0) ::close(fd);
    return readable;
}
constexpr const char* exclusive_mode_unreadable =
    "TIOCGEXCL does not reach the kernel (qemu-user does not pass it on): nothing here can tell "
    "a line's exclusive mode";

// A scratch directory for symlinks and files, removed afterwards.
using TempDir = test_support::ScratchDirectory;

}  // namespace uart_test

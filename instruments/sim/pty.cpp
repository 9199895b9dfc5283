#include "instruments/sim/pty.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/line/tty.hpp"

namespace sim {

pc::Result<void> Pty::open() {
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) return pc::errno_failure_of("posix_openpt");
    const char* name = nullptr;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || (name = ptsname(master_)) == nullptr) {
        const pc::Failure failure = pc::errno_failure_of("pseudo-terminal");
        close();
        return failure;
    }
    path_ = name;
    // Raw through the master: the settings are the slave's, so its line discipline neither
    // echoes nor translates what the simulator writes.
    termios tio{};
    tcgetattr(master_, &tio);
    cfmakeraw(&tio);
    tcsetattr(master_, TCSANOW, &tio);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        const pc::Failure failure = pc::errno_failure_of(path_);
        close();
        return failure;
    }
    return {};
}

void Pty::close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // Resetting both makes a second close harmless, the destructor's included.
    slave_ = master_ = -1;
}

pc::LineParams Pty::params() const {
    termios tio{};
    if (master_ < 0 || tcgetattr(master_, &tio) != 0) return {};
    return pc::tty_params(tio);
}

pc::Result<void> point_link(const std::string& link, const std::string& target) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        return pc::Failure{EEXIST, link + " exists and is not a symbolic link"};
    }
    // A new link under a temporary name, then renamed over the old one: the name never
    // points nowhere while a tool may be opening it.
    std::string temporary = link + ".new";
    ::unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0 ||
        std::rename(temporary.c_str(), link.c_str()) != 0) {
        const pc::Failure failure = pc::errno_failure_of(link);
        ::unlink(temporary.c_str());
        return failure;
    }
    return {};
}

void remove_link(const std::string& link) {
    struct stat st {};
    // An empty name means that no link was asked for.
    if (!link.empty() && lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(link.c_str());
    }
}

}  // namespace sim

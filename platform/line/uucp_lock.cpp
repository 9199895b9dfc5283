#include "platform/line/uucp_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/line/path_list.hpp"

namespace pc {
namespace {

constexpr std::string_view device_directory = "/dev/";
constexpr std::string_view default_directories = "/run/lock:/var/lock";

// The PID a lock file holds, ASCII or 4 binary bytes; nullopt when it holds none (missing,
// or being written by a program that writes in place).
std::optional<int> holder(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::array<char, 64> text{};
    const ssize_t n = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    // Four bytes are binary unless they read as text: a PID of three digits written bare
    // ("123\n") is four bytes too, and a binary PID's high byte is always 0.
    if (n == 4 && std::string_view(text.data(), 4).find_first_not_of(" 0123456789\n") !=
                      std::string_view::npos) {
        int pid = 0;
        std::memcpy(&pid, text.data(), sizeof pid);
        return pid > 0 ? std::optional<int>(pid) : std::nullopt;
    }
    if (n <= 0) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(text.data(), &end, 10);
    if (end == text.data() || pid <= 0 || pid > 0x7FFFFFFF) return std::nullopt;
    return static_cast<int>(pid);
}

bool alive(int pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A live holder other than us, else 0; a lock whose process is gone is removed.
int live_holder(const std::string& file) {
    const auto pid = holder(file);
    if (!pid || *pid == ::getpid()) return 0;
    if (alive(*pid)) return *pid;
    ::unlink(file.c_str());
    return 0;
}

std::string basename(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::optional<std::string> resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string text = real;
    std::free(real);
    return text;
}

// What came of writing our lock file in one directory: the file, or the PID of a program that
// locked the device meanwhile; neither where the directory takes none (the next one is tried).
struct LockWrite {
    std::string file;
    int other = 0;
};

// Our PID written whole into a file of our own, then linked under the lock's name: the lock
// appears complete or not at all.
LockWrite write_lock(const std::string& directory, const std::string& name) {
    const std::string temporary = directory + "/LTMP." + std::to_string(::getpid());
    const std::string file = directory + "/" + name;
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    std::array<char, 16> text{};
    const int length = std::snprintf(text.data(), text.size(), "%10d\n", ::getpid());
    const bool whole = ::write(fd, text.data(), static_cast<std::size_t>(length)) == length;
    ::close(fd);
    LockWrite written;
    if (whole) {
        for (int tries = 0; tries < 2; ++tries) {
            if (::link(temporary.c_str(), file.c_str()) == 0) {
                written.file = file;
                break;
            }
            if (errno != EEXIST) break;
            written.other = live_holder(file);  // a stale one is gone now: tried once more
            if (written.other != 0) break;
        }
    }
    ::unlink(temporary.c_str());
    return written;
}

}  // namespace

std::string lock_file_name(std::string_view path) {
    if (path.starts_with(device_directory)) path.remove_prefix(device_directory.size());
    std::string name = "LCK..";
    for (const char c : path) name += c == '/' ? '_' : c;
    return name;
}

std::vector<std::string> lock_directories() {
    return path_list("HALVERN_LOCK_DIRS", default_directories);
}

// One program may name /dev/serial/by-id/... and another /dev/ttyUSB0: both names are looked
// under, and ours is written under the device itself, as the others name it most.
int UucpLock::take(const std::string& path) {
    release();
    const auto device = resolved(path);
    if (!device) return 0;  // nothing there to lock; the open tells why
    const auto directories = lock_directories();
    // Ours first; then the path as given, and the device's last name alone, as cu writes it.
    std::vector<std::string> names = {lock_file_name(*device)};
    for (const auto& other : {lock_file_name(path), lock_file_name(basename(*device))}) {
        if (std::find(names.begin(), names.end(), other) == names.end()) names.push_back(other);
    }
    for (const auto& directory : directories) {
        for (const auto& name : names) {
            if (const int pid = live_holder(directory + "/" + name); pid != 0) return pid;
        }
    }
    for (const auto& directory : directories) {
        LockWrite written = write_lock(directory, names[0]);
        if (written.other != 0) return written.other;
        if (!written.file.empty()) {
            file_ = std::move(written.file);
            break;
        }
    }
    return 0;
}

void UucpLock::release() {
    if (file_.empty()) return;
    if (holder(file_) == ::getpid()) ::unlink(file_.c_str());
    file_.clear();
}

}  // namespace pc

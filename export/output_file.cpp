#include "export/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace exporter {
namespace {

// The temporary file's name for the signal handler, which may only call unlink and _exit.
std::array<char, 4096> pending{};

extern "C" void remove_pending(int signal) {
    if (pending[0] != '\0') unlink(pending.data());
    // The status follows the shell's convention, so SIGINT, signal 2, gives 130.
    _exit(128 + signal);
}

void watch_signals(bool on) {
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, on ? remove_pending : SIG_DFL);
}

}  // namespace

pc::Result<void> OutputFile::open(const std::string& path) {
    if (path.empty() || path == "-") {
        stream_ = stdout;
        return {};
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    if (name.empty() || pattern.size() >= pending.size()) {
        return pc::Failure{EINVAL, path + ": not a file name"};
    }
    std::memcpy(pending.data(), pattern.c_str(), pattern.size() + 1);
    watch_signals(true);
    const int fd = mkstemp(pending.data());
    if (fd < 0) {
        const pc::Failure failure = pc::errno_failure_of(path);
        pending[0] = '\0';
        watch_signals(false);
        return failure;
    }
    // mkstemp makes the file 0600; the output gets the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    temporary_ = pending.data();
    path_ = path;
    stream_ = fdopen(fd, "w");
    return {};
}

// The first failure is the one told.
pc::Result<void> OutputFile::commit() {
    const std::string name = path_.empty() ? "standard output" : path_;
    std::optional<pc::Failure> failure;
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        failure = pc::errno_failure_of(name);
    }
    if (path_.empty()) {
        if (failure) return *failure;
        return {};
    }
    if (std::fclose(stream_) != 0 && !failure) failure = pc::errno_failure_of(name);
    stream_ = nullptr;
    if (!failure && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        failure = pc::errno_failure_of(name);
    }
    if (failure) {
        discard();
        return *failure;
    }
    temporary_.clear();
    pending[0] = '\0';
    watch_signals(false);
    return {};
}

void OutputFile::discard() {
    if (temporary_.empty()) return;
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    std::remove(temporary_.c_str());
    temporary_.clear();
    pending[0] = '\0';
    watch_signals(false);
}

}  // namespace exporter

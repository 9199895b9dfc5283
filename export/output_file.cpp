/*
 * Keeps three things in step while a file is being written: the open stream, temporary_ and the
 * process-wide pending name that the signal handler reads. open sets them, then commit or discard
 * clears them, and an empty temporary_ makes a later discard do nothing, as it does for standard
 * output. Since pending is a single buffer, no more than one OutputFile at a time may have a file
 * open.
 */
#include "export/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

bool OutputFile::open(const std::string& path, std::string& error) {
    if (path.empty() || path == "-") {
        stream_ = stdout;
        return true;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Being in the target's own folder keeps the later rename within one file system: out/a.csv is
    // written as out/.a.csv.XXXXXX.
    std::string pattern = folder + "." + name + ".XXXXXX";
    if (name.empty() || pattern.size() >= pending.size()) {
        error = path + ": not a file name";
        return false;
    }
    std::memcpy(pending.data(), pattern.c_str(), pattern.size() + 1);
    watch_signals(true);
    // mkstemp fills in the X's inside pending itself, so the handler has the real name once the
    // file exists.
    const int fd = mkstemp(pending.data());
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        pending[0] = '\0';
        watch_signals(false);
        return false;
    }
    // mkstemp makes the file 0600; the output gets the mode a new file would get.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old value is put straight back; 022 gives
    // mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    temporary_ = pending.data();
    path_ = path;
    stream_ = fdopen(fd, "w");
    return true;
}

bool OutputFile::commit(std::string& error) {
    const std::string name = path_.empty() ? "standard output" : path_;
    bool good = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    // Saved now because later calls may change errno.
    int saved = errno;
    if (path_.empty()) {
        if (!good) error = name + ": " + std::strerror(saved);
        return good;
    }
    if (std::fclose(stream_) != 0 && good) {
        good = false;
        saved = errno;
    }
    stream_ = nullptr;
    if (good && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        good = false;
        saved = errno;
    }
    if (!good) {
        error = name + ": " + std::strerror(saved);
        discard();
        return false;
    }
    temporary_.clear();
    pending[0] = '\0';
    watch_signals(false);
    return true;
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

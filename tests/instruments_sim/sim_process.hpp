// halvern-sim as a child process for the end-to-end tests, and the tool's side of its line.
//
// Every wait is bounded, so a broken simulator fails a test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.hpp"

extern char** environ;

namespace simtest {

inline std::string simulator() {
    return std::string(HALVERN_BIN_DIR) + "/halvern-sim";
}

using TempDir = test_support::ScratchDirectory;

class SimProcess {
  public:
    // Starts halvern-sim with `args`; its stderr goes to `stderr_path`.
    SimProcess(const std::vector<std::string>& args, const std::string& stderr_path) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<std::string> all{simulator()};
        // A cross build's simulator runs in the tests' emulator (qemu-user), binfmt or not.
        if (const std::string emulator = HALVERN_EMULATOR; !emulator.empty()) {
            all.insert(all.begin(), emulator);
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
    }
    ~SimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            wait_exit(5000);
            if (pid_ > 0) ::kill(pid_, SIGKILL), wait_exit(5000);
        }
        if (stdout_ >= 0) ::close(stdout_);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    void signal(int s) { ::kill(pid_, s); }

    // The next line the simulator prints (a line's path), nullopt after `ms` or at its end.
    std::optional<std::string> next_line(int ms = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (true) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            pollfd p{stdout_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) return std::nullopt;
            char chunk[256];
            ssize_t n = ::read(stdout_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // The exit status once the process has ended within `ms`, else nullopt.
    std::optional<int> wait_exit(int ms) {
        for (int waited = 0; pid_ > 0 && waited <= ms; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string buffer_;
};

// The tool's end: the slave (or the link to it) opened raw at a speed.
inline int open_line(const std::string& path, speed_t speed = B9600) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Up to `n` bytes, waiting at most `ms` in all.
inline std::vector<std::uint8_t> read_bytes(int fd, std::size_t n, int ms = 5000) {
    std::vector<std::uint8_t> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < n) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        std::uint8_t chunk[512];
        ssize_t r = ::read(fd, chunk, std::min(sizeof chunk, n - got.size()));
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    return got;
}

// Waits until `done()` holds, at most `ms`.
template <typename Done>
bool eventually(Done done, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 10) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace simtest

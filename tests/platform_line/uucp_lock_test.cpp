// The UUCP lock files that serial programs leave for one another, in a lock folder of the test's
// own (HALVERN_LOCK_DIRS).
#include "platform/line/uucp_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "pty_fixture.hpp"

namespace {

using uart_test::TempDir;

// HALVERN_LOCK_DIRS for the test's life; the value before comes back.
class LockDirs {
  public:
    explicit LockDirs(const std::string& value) {
        if (const char* before = std::getenv("HALVERN_LOCK_DIRS")) before_ = before;
        ::setenv("HALVERN_LOCK_DIRS", value.c_str(), 1);
    }
    ~LockDirs() {
        if (before_) {
            ::setenv("HALVERN_LOCK_DIRS", before_->c_str(), 1);
        } else {
            ::unsetenv("HALVERN_LOCK_DIRS");
        }
    }
    LockDirs(const LockDirs&) = delete;
    LockDirs& operator=(const LockDirs&) = delete;

  private:
    std::optional<std::string> before_;
};

std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A PID that no process can have: above the kernel's limit (PID_MAX_LIMIT, 2^22), so no other
// program on the machine is given it meanwhile (a reaped child's PID comes back once they wrap).
constexpr int gone_pid = (1 << 22) + 1;

// A process of the test's own that lives as long as the object: a holder whose life does not
// depend on the process that ran the test.
class LiveProcess {
  public:
    LiveProcess() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    int pid() const { return static_cast<int>(pid_); }

  private:
    pid_t pid_;
};

std::string binary_pid(int pid) {
    std::string bytes(sizeof pid, '\0');
    std::memcpy(bytes.data(), &pid, sizeof pid);
    return bytes;
}

TEST(UucpLock, TheLockFileIsNamedAsLockdevNamesIt) {
    struct Case {
        const char* path;
        const char* name;
    };
    constexpr std::array<Case, 4> cases = {{
        {"/dev/ttyUSB0", "LCK..ttyUSB0"},
        {"/dev/pts/3", "LCK..pts_3"},
        {"/dev/serial/by-id/usb-FTDI_A1-if00", "LCK..serial_by-id_usb-FTDI_A1-if00"},
        {"/home/me/line", "LCK.._home_me_line"},
    }};
    for (const Case& c : cases) EXPECT_EQ(pc::lock_file_name(c.path), c.name) << c.path;
}

// Held while the device is ours, in the convention's form, and gone when we let go.
TEST(UucpLock, OursIsWrittenWholeAndRemovedWhenLetGo) {
    uart_test::Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir dir;
    const LockDirs dirs(dir.path().string());
    const auto ours = dir / pc::lock_file_name(pty.slave());
    pc::UucpLock lock;
    EXPECT_EQ(lock.take(pty.slave()), 0);
    EXPECT_EQ(lock.file(), ours.string());
    std::array<char, 16> expected{};
    std::snprintf(expected.data(), expected.size(), "%10d\n", static_cast<int>(::getpid()));
    EXPECT_EQ(text_of(ours), expected.data());
    lock.release();
    EXPECT_FALSE(std::filesystem::exists(ours));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no temporary file is left";
}

// Another program's lock, however it wrote its PID and under whichever of the device's names,
// keeps the device from us; one whose program is gone is removed and ours takes its place.
TEST(UucpLock, ALiveProgramsLockIsRespectedAndAStaleOneRemoved) {
    uart_test::Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir dir;
    const auto link = dir / "line";
    std::filesystem::create_symlink(pty.slave(), link);
    TempDir locks;
    // A folder that is not there (inside the test's own, so the machine has none of its own
    // there), then the test's: the machine's lock folders are never looked at.
    const LockDirs dirs((dir / "missing").string() + ":" + locks.path().string());
    const LiveProcess holder;
    ASSERT_GT(holder.pid(), 0);
    const int live = holder.pid();
    const std::string device_lock = pc::lock_file_name(pty.slave());
    const std::string link_lock = pc::lock_file_name(link.string());
    const std::string short_lock = "LCK.." + std::filesystem::path(pty.slave()).filename().string();
    struct Case {
        std::string name;
        std::string content;
        int holder;  // 0: the device is free for us
    };
    // Our own PID: another line of this program holds the device (its open then tells).
    const std::string ours = "     " + std::to_string(::getpid()) + "\n";
    const std::array<Case, 8> cases = {{
        {device_lock, "     " + std::to_string(live) + "\n", live},
        {short_lock, "     " + std::to_string(live) + "\n", live},  // as cu writes it
        {device_lock, binary_pid(live), live},
        {link_lock, std::to_string(live) + "\n", live},
        // Four bytes of text, as a PID of three digits written bare ("123\n"): not binary.
        // PID 1 is the one live PID of so few digits that every system has.
        {device_lock, "  1\n", 1},
        {device_lock, "     " + std::to_string(gone_pid) + "\n", 0},
        {link_lock, binary_pid(gone_pid), 0},
        {device_lock, ours, 0},
    }};
    for (const Case& c : cases) {
        locks.clear();
        write_file(locks / c.name, c.content);
        pc::UucpLock lock;
        EXPECT_EQ(lock.take(link.string()), c.holder) << c.name << " " << c.content;
        if (c.holder != 0 || c.content == ours) {
            EXPECT_EQ(text_of(locks / c.name), c.content) << "another's lock stays";
            EXPECT_TRUE(lock.file().empty());
            lock.release();
            EXPECT_TRUE(std::filesystem::exists(locks / c.name)) << "and is never removed";
        } else {
            EXPECT_EQ(lock.file(), (locks / device_lock).string()) << c.content;
            EXPECT_EQ(std::stoi(text_of(locks / device_lock)), ::getpid());
            if (c.name != device_lock) {
                EXPECT_FALSE(std::filesystem::exists(locks / c.name)) << "the stale one is gone";
            }
        }
    }
}

// Without a folder that takes our lock the device is still ours: the lock is a courtesy.
TEST(UucpLock, NoFolderForLocksLeavesTheDeviceFree) {
    uart_test::Pty pty;
    ASSERT_TRUE(pty.ok());
    for (const char* value : {"", "/nonexistent-lock-folder", "/proc"}) {
        const LockDirs dirs(value);
        pc::UucpLock lock;
        EXPECT_EQ(lock.take(pty.slave()), 0) << value;
        EXPECT_TRUE(lock.file().empty()) << value;
    }
}

}  // namespace

// The receive trigger on a folder laid out like sysfs, for the pseudo-terminal's device number.
#include "platform/line/rx_trigger.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/line/wire_trace.hpp"
#include "pty_fixture.hpp"

namespace {

using namespace uart_test;

struct FakeUart {
    FakeUart() {
        fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
        struct stat info {};
        ::fstat(fd, &info);
        folder = dir / "dev" / "char" /
                 (std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)));
        std::filesystem::create_directories(folder);
    }
    ~FakeUart() { ::close(fd); }
    FakeUart(const FakeUart&) = delete;
    FakeUart& operator=(const FakeUart&) = delete;

    void set(const std::string& text) const { std::ofstream(folder / "rx_trig_bytes") << text; }
    std::string trigger() const {
        std::stringstream text;
        text << std::ifstream(folder / "rx_trig_bytes").rdbuf();
        return text.str();
    }

    Pty pty;
    TempDir dir{"rx-trigger"};
    std::filesystem::path folder;
    int fd = -1;
};

TEST(RxTrigger, OneByteWhileHeldTheOldValueBackAtEveryLetGo) {
    FakeUart uart;
    uart.set("8\n");
    pc::RxTrigger trigger(uart.dir.path().string());
    for (int open = 0; open < 2; ++open) {
        trigger.take(uart.fd, 1);
        EXPECT_EQ(uart.trigger(), "1");
        trigger.give_back();
        EXPECT_EQ(uart.trigger(), "8");
    }
    trigger.take(uart.fd, 1);
    EXPECT_EQ(uart.trigger(), "1");
}

TEST(RxTrigger, LeftAloneWhereAlreadyOneOrAbsent) {
    FakeUart uart;
    uart.set("1\n");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
    }
    EXPECT_EQ(uart.trigger(), "1\n");  // not written at all
    std::filesystem::remove(uart.folder / "rx_trig_bytes");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(uart.folder / "rx_trig_bytes"));
}

TEST(RxTrigger, DestroyedWhileHeldGivesBack) {
    FakeUart uart;
    uart.set("14\n");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
        EXPECT_EQ(uart.trigger(), "1");
    }
    EXPECT_EQ(uart.trigger(), "14");
}

// A trigger that may not be written (a user who is not root) is told in the trace once for
// the port, not at every take: a tool takes its port again at every action.
TEST(RxTrigger, ATriggerThatCannotBeSetIsToldOnce) {
    struct Quiet final : pc::LineBackend {
        void configure(const pc::LineParams&) override {}
        void set_modem_lines(bool, bool) override {}
        std::uint8_t line_status() override { return 0; }
        std::uint8_t receive() override { return 0; }
        void transmit(std::uint8_t) override {}
        std::uint64_t bytes_taken() const override { return 0; }
    };
    // An attribute that reads a number and refuses every write, root's too, as sysfs's
    // read-only ones do: a read-only sysctl.
    const std::filesystem::path read_only = "/proc/sys/kernel/ngroups_max";
    if (!std::filesystem::exists(read_only)) GTEST_SKIP() << "no " << read_only;
    FakeUart uart;
    std::filesystem::create_symlink(read_only, uart.folder / "rx_trig_bytes");
    const auto trace = uart.dir / "trace.txt";
    ::setenv("HALVERN_TRACE", trace.c_str(), 1);
    Quiet line;
    auto traced = pc::traced_line(line, 1);
    ASSERT_NE(traced, nullptr);
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        for (int take = 0; take < 3; ++take) {
            trigger.take(uart.fd, 1);
            trigger.give_back();
        }
    }
    traced.reset();
    pc::close_wire_trace();
    ::unsetenv("HALVERN_TRACE");
    std::stringstream text;
    text << std::ifstream(trace).rdbuf();
    int told = 0;
    for (std::string l; std::getline(text, l);) {
        told += l.find("COM1 # receive trigger left at ") != std::string::npos;
    }
    EXPECT_EQ(told, 1) << text.str();
}

}  // namespace

// COM1 on a shared PC: held only while the program uses it, never where another program's lock
// file or the system console is, through the registers as the programs reach it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "com_fixture.hpp"
#include "platform/console/console.hpp"
#include "platform/console/frontend.hpp"
#include "platform/due_steps.hpp"
#include "platform/exit_reports.hpp"
#include "platform/line/system_console.hpp"
#include "platform/line/uucp_lock.hpp"
#include "pty_fixture.hpp"

namespace {

using namespace uart_test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// COM1 on a fresh pseudo-terminal, behind a link as a by-id name would be, with a lock folder,
// a console list and a trace of the test's own.
struct SharedPort {
    SharedPort() {
        std::filesystem::create_symlink(pty.slave(), line);
        std::filesystem::create_directory(locks);
        set("HALVERN_COM1", line.string());
        set("HALVERN_LOCK_DIRS", locks.string());
        set("HALVERN_CONSOLE_LISTS", consoles.string());
        set("HALVERN_TRACE", trace.string());
        pc::reset_uarts();
        pc::take_exit_reports();
    }
    ~SharedPort() {
        pc::reset_uarts();
        pc::take_exit_reports();
        for (const auto& [name, value] : before) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }
    SharedPort(const SharedPort&) = delete;
    SharedPort& operator=(const SharedPort&) = delete;

    void set(const std::string& name, const std::string& value) {
        const char* was = std::getenv(name.c_str());
        before.emplace_back(name, was != nullptr ? was : "");
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Whether this process has a descriptor of the line, as /proc tells it.
    bool held() const {
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(fd, error) == pty.slave()) return true;
        }
        return false;
    }
    std::string trace_text() const {
        std::ifstream in(trace);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path our_lock() const { return locks / pc::lock_file_name(pty.slave()); }

    Pty pty;
    TempDir dir;
    std::filesystem::path line = dir / "line";
    std::filesystem::path locks = dir / "locks";
    std::filesystem::path consoles = dir / "consoles";
    std::filesystem::path trace = dir / "trace.txt";
    std::vector<std::pair<std::string, std::string>> before;
};

// An exchange's beginning as the programs make it: the flush read, one byte of a request.
void exchange_begins() {
    pc::inportb(com1);
    ASSERT_TRUE(wait_for(com1, pc::LSR_THRE, 30000));
    pc::outportb(com1, 0xFE);
    wait_for(com1, pc::LSR_DR, 100);
}

// A keyboard whose key comes after `wait` of real time, the steps due meanwhile run, as the
// terminal's key wait runs them; kbhit answers no key until `wait` has passed since its first
// look.
struct SlowKeys final : pc::Frontend {
    explicit SlowKeys(milliseconds w) : wait(w), previous(&pc::frontend()) {
        pc::set_frontend(this);
    }
    ~SlowKeys() override { pc::set_frontend(previous); }
    SlowKeys(const SlowKeys&) = delete;
    SlowKeys& operator=(const SlowKeys&) = delete;
    int next_key() override {
        if (first_look) return 'x';  // kbhit saw it come
        const auto end = Clock::now() + wait;
        while (Clock::now() < end) {
            const int due = pc::run_due_steps();
            std::this_thread::sleep_for(milliseconds(due >= 0 && due < 5 ? due : 5));
        }
        return 'x';
    }
    bool key_waiting() override {
        if (!first_look) first_look = Clock::now();
        return Clock::now() - *first_look >= wait;
    }
    void tone_on(unsigned) override {}
    void tone_off() override {}
    void sleep(unsigned) override {}
    milliseconds wait;
    Frontend* previous;
    std::optional<Clock::time_point> first_look;
};

constexpr milliseconds past_idle{2300};

// At the title screen, the menu or a dialog the line is not used until a key comes: once the
// wait has lasted, the program holds no descriptor, no lock, and the trace says so. Its next
// exchange takes the line again with everything it had programmed.
TEST(PortSharing, AKeyWaitThatLastsLetsTheLineGoUntilTheNextExchange) {
    SharedPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 96);  // 1200 bps
    EXPECT_FALSE(port.held()) << "programming the registers opens nothing";
    exchange_begins();
    EXPECT_TRUE(port.held());
    EXPECT_TRUE(std::filesystem::exists(port.our_lock()));
    {
        SlowKeys keys(past_idle);
        pc::getch();
    }
    EXPECT_EQ(port.pty.read(1), std::vector<std::uint8_t>{0xFE}) << "the request went out first";
    EXPECT_FALSE(port.held());
    EXPECT_FALSE(std::filesystem::exists(port.our_lock()));
    const std::string trace = port.trace_text();
    EXPECT_NE(trace.find("COM1 # took " + port.line.string() + "\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("COM1 # let go of " + port.line.string() + "\n"), std::string::npos)
        << trace;

    exchange_begins();
    EXPECT_TRUE(port.held());
    const termios far = port.pty.master_settings();
    EXPECT_EQ(cfgetospeed(&far), speed_t{B1200}) << "the rate is applied again";
    EXPECT_EQ(port.pty.read(1), std::vector<std::uint8_t>{0xFE});
}

// An instrument that minds DTR and RTS would see them pulse at each take: HALVERN_KEEP_PORT=1
// holds the line from its first use on, through the key waits, until the program lets go at its
// end; with 0 (as unset) the key wait lets go as before.
TEST(PortSharing, KeepPortHoldsTheLineThroughAKeyWait) {
    struct Case {
        const char* value;
        bool kept;
    };
    constexpr std::array<Case, 2> cases = {{{"1", true}, {"0", false}}};
    for (const Case& c : cases) {
        SharedPort port;
        ASSERT_TRUE(port.pty.ok());
        port.set("HALVERN_KEEP_PORT", c.value);
        program_port(com1, 12);
        exchange_begins();
        {
            SlowKeys keys(past_idle);
            pc::getch();
        }
        EXPECT_EQ(port.held(), c.kept) << "HALVERN_KEEP_PORT=" << c.value;
        EXPECT_EQ(std::filesystem::exists(port.our_lock()), c.kept) << c.value;
        EXPECT_EQ(port.trace_text().find("# let go of") == std::string::npos, c.kept) << c.value;
        pc::let_go_of_ports();  // the program's end
        EXPECT_FALSE(port.held()) << c.value;
        EXPECT_FALSE(std::filesystem::exists(port.our_lock())) << c.value;
    }
}

// A program at work keeps its line: it polls for Esc between exchanges, and a person going
// quickly from one dialog to the next never waits long at either.
TEST(PortSharing, PollingForAKeyAndQuickKeysKeepTheLine) {
    SharedPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    exchange_begins();
    {
        SlowKeys keys(past_idle);
        while (pc::kbhit() == 0) std::this_thread::sleep_for(milliseconds(5));
        pc::getch();  // the key is there: no wait
    }
    EXPECT_TRUE(port.held()) << "kbhit is no key wait";
    constexpr milliseconds quick{1200};
    for (int dialog = 0; dialog < 3; ++dialog) {
        SlowKeys keys(quick);
        pc::getch();
    }
    EXPECT_TRUE(port.held()) << "each key came within the idle time";
    // The key ended the wait's let-go: the waits that follow (a dialog's beep) run no step of
    // it, even past the idle time of the last key wait.
    for (const auto end = Clock::now() + (past_idle - quick); Clock::now() < end;) {
        pc::run_due_steps();
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_TRUE(port.held()) << "a quick key's wait lets nothing go later";
}

// A lock file of a live program keeps COM1 from us, as a line with nothing attached, and says
// which program; the device is left as it is.
TEST(PortSharing, ALiveProgramsLockFileIsAPortInUse) {
    SharedPort port;
    ASSERT_TRUE(port.pty.ok());
    const int other = static_cast<int>(::getppid());
    std::ofstream(port.our_lock()) << "     " << other << "\n";
    program_port(com1, 12);
    exchange_begins();
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30000));
    EXPECT_FALSE(port.held());
    EXPECT_EQ(port.pty.read(1, 100), std::vector<std::uint8_t>{}) << "nothing was sent";
    EXPECT_EQ(pc::take_exit_reports(),
              std::vector<std::string>{"COM1 (" + port.line.string() +
                                       "): in use by another program (PID " +
                                       std::to_string(other) + ")"});
    EXPECT_TRUE(std::filesystem::exists(port.our_lock()));
}

// The kernel's console is never opened, however the console lists name it: by its device
// numbers (/proc/consoles) or by its name under /dev (sysfs).
TEST(PortSharing, TheSystemConsoleIsNeverAPort) {
    SharedPort port;
    ASSERT_TRUE(port.pty.ok());
    struct stat info {};
    ASSERT_EQ(::stat(port.pty.slave().c_str(), &info), 0);
    const std::string name = port.pty.slave().substr(std::string("/dev/").size());
    const std::string numbers =
        std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
    struct Case {
        std::string list;
        bool console;
    };
    const std::array<Case, 4> cases = {{
        {name + "                -W- (EC p a)    " + numbers + "\n", true},
        {"tty0 " + name + "\n", true},
        {"ttyS0                -W- (EC p a)    4:64\n", false},
        {"tty0 ttyS0\n", false},
    }};
    for (const Case& c : cases) {
        pc::reset_uarts();
        pc::take_exit_reports();
        std::ofstream(port.consoles) << c.list;
        program_port(com1, 12);
        exchange_begins();
        EXPECT_EQ(port.held(), !c.console) << c.list;
        const auto reports = pc::take_exit_reports();
        if (c.console) {
            EXPECT_EQ(reports,
                      std::vector<std::string>{
                          "COM1 (" + port.line.string() +
                          "): the system console; map COM1 to the instrument's port"})
                << c.list;
            EXPECT_EQ(port.pty.read(1, 100), std::vector<std::uint8_t>{}) << "nothing was sent";
        } else {
            EXPECT_TRUE(reports.empty()) << c.list;
            EXPECT_EQ(port.pty.read(1), std::vector<std::uint8_t>{0xFE}) << c.list;
        }
    }
}

// /dev/console itself (5:1) is the console whatever the lists say; /dev/tty (5:0), the
// program's own terminal, is not.
TEST(PortSharing, DevConsoleIsTheConsoleAndDevTtyIsNot) {
    SharedPort port;
    std::ofstream(port.consoles) << "";  // lists that name nothing
    struct stat info {};
    ASSERT_EQ(::stat("/dev/console", &info), 0);
    if (info.st_rdev != makedev(5, 1)) GTEST_SKIP() << "/dev/console is not 5:1 here (a container)";
    EXPECT_TRUE(pc::is_system_console("/dev/console"));
    EXPECT_FALSE(pc::is_system_console("/dev/tty"));
}

}  // namespace

// The tty's own open: a line it cannot use is left as it was found, and its failure keeps the
// error that made it (the reason told at exit is chosen by it).
#include "platform/line/tty.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_fixture.hpp"

namespace {

using namespace uart_test;

std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// A file is opened and only then found to be no tty: the close after it must not cost the
// error. A line another program holds is refused without ending its exclusive mode.
TEST(TtyOpen, ALineItCannotUseIsLeftAsFoundWithTheErrorThatStoppedIt) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir dir;
    const auto plain = dir / "plain";
    std::ofstream(plain) << "not a line";
    const auto holder = pc::tty_open(pty.slave().c_str(), std::nullopt);
    ASSERT_TRUE(holder) << holder.failure().text;

    struct Case {
        std::string path;
        int error;
    };
    const std::array<Case, 4> cases = {{
        {(dir / "ttyUSB9").string(), ENOENT},
        {dir.path().string(), EISDIR},
        {plain.string(), ENOTTY},
        {pty.slave(), EBUSY},
    }};
    for (const auto& c : cases) {
        const std::size_t before = open_descriptors();
        const auto opened = pc::tty_open(c.path.c_str(), std::pair{true, true});
        ASSERT_FALSE(opened) << c.path;
        EXPECT_EQ(opened.failure().error, c.error) << c.path << ": " << opened.failure().text;
        EXPECT_EQ(open_descriptors(), before) << "a descriptor left open: " << c.path;
    }
    if (!exclusive_mode_readable(pty)) {
        pc::tty_close(*holder);
        GTEST_SKIP() << exclusive_mode_unreadable;
    }
    int exclusive = 0;
    ASSERT_EQ(::ioctl(*holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0) << "the refused open ended the holder's exclusive mode";
    pc::tty_close(*holder);
}

// Another program (minicom killed by SIGHUP) may leave flow control on: with CRTSCTS on a
// three-wire cable the requests never leave. The 8250 had no handshake of its own, so each open
// clears hardware and software flow control with the rest of a raw line's settings.
TEST(TtyOpen, EveryOpenClearsTheHandshakeAnotherProgramLeft) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    struct Flag {
        const char* name;
        tcflag_t termios::*field;
        tcflag_t bit;
    };
    constexpr std::array<Flag, 8> flags = {{
        {"CRTSCTS", &termios::c_cflag, CRTSCTS},
        {"IXON", &termios::c_iflag, IXON},
        {"IXOFF", &termios::c_iflag, IXOFF},
        {"IXANY", &termios::c_iflag, IXANY},
        {"ICRNL", &termios::c_iflag, ICRNL},
        {"OPOST", &termios::c_oflag, OPOST},
        {"ICANON", &termios::c_lflag, ICANON},
        {"ECHO", &termios::c_lflag, ECHO},
    }};
    const int other = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    termios left{};
    ASSERT_EQ(::tcgetattr(other, &left), 0);
    for (const Flag& f : flags) left.*f.field |= f.bit;
    ASSERT_EQ(::tcsetattr(other, TCSANOW, &left), 0);
    ASSERT_EQ(::tcgetattr(other, &left), 0);
    ::close(other);
    for (int open = 1; open <= 2; ++open) {
        const auto fd = pc::tty_open(pty.slave().c_str(), std::pair{false, false});
        ASSERT_TRUE(fd) << fd.failure().text;
        termios now{};
        ASSERT_EQ(::tcgetattr(*fd, &now), 0);
        for (const Flag& f : flags) {
            if ((left.*f.field & f.bit) == 0) continue;  // the pseudo-terminal did not keep it
            EXPECT_EQ(now.*f.field & f.bit, 0U) << f.name << " left on at open " << open;
        }
        // Set again while we hold it: the next open finds it as another program left it.
        now.c_cflag |= CRTSCTS;
        now.c_iflag |= IXON | IXOFF | IXANY;
        ASSERT_EQ(::tcsetattr(*fd, TCSANOW, &now), 0);
        pc::tty_close(*fd);
    }
    EXPECT_NE(left.c_cflag & CRTSCTS, 0U) << "the case needs a line that keeps CRTSCTS";
}

// What the program sets is what the simulator reads back on its side of the line: every
// character format the 8250 can be given, through the one table of termios flags.
TEST(TtyFormat, EachFormatSetIsTheFormatReadBack) {
    for (const char parity : {'N', 'O', 'E', 'M', 'S'}) {
        for (int bits = 5; bits <= 8; ++bits) {
            for (int stop = 1; stop <= 2; ++stop) {
                const pc::LineParams params{4800, bits, parity, stop};
                termios tio{};
                pc::tty_set(tio, params);
                EXPECT_EQ(pc::tty_params(tio), params) << bits << parity << stop;
            }
        }
    }
}

}  // namespace

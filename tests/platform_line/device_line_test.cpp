// The device line on a real pseudo-terminal, reached through COM1's registers.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "com_fixture.hpp"
#include "platform/console/frontend.hpp"
#include "platform/due_steps.hpp"
#include "platform/exit_reports.hpp"
#include "platform/line/line_wait.hpp"
#include "platform/line/real_line.hpp"
#include "platform/line/tty_far_end.hpp"
#include "pty_fixture.hpp"

namespace {

using namespace uart_test;

constexpr std::uint32_t long_wait = 500000;  // about 1 s of status reads

// COM1 on the slave of a fresh pseudo-terminal (through HALVERN_COM1).
struct PtyPort {
    PtyPort() {
        ::setenv("HALVERN_COM1", pty.slave().c_str(), 1);
        pc::reset_uarts();
    }
    ~PtyPort() {
        pc::reset_uarts();
        ::unsetenv("HALVERN_COM1");
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    Pty pty;
};

// After sending, a program waits for what comes back; the bytes it wrote back to back leave in
// one write then, at its first status read that is no first look.
void await_answer(pc::LineBackend& line) {
    for (int looks = 0; looks < 2; ++looks) line.line_status();
}

std::vector<std::uint8_t> receive_while_polling(std::size_t count) {
    std::vector<std::uint8_t> got;
    while (got.size() < count && wait_for(com1, pc::LSR_DR, long_wait)) {
        got.push_back(pc::inportb(com1));
    }
    return got;
}

TEST(DeviceLine, EachDivisorSetsTheSpeedTheFarEndSees) {
    struct Case {
        std::uint16_t divisor;
        speed_t speed;
    };
    constexpr std::array<Case, 6> cases = {{
        {12, B9600},
        {24, B4800},
        {48, B2400},
        {96, B1200},
        {384, B300},
        {6, B19200},
    }};
    for (const auto& c : cases) {
        PtyPort port;
        ASSERT_TRUE(port.pty.ok());
        program_port(com1, c.divisor);
        pc::inportb(com1);  // the first read opens the device with what was programmed
        const termios far = port.pty.master_settings();
        EXPECT_EQ(cfgetospeed(&far), c.speed) << "divisor " << c.divisor;
        EXPECT_EQ(cfgetispeed(&far), c.speed) << "divisor " << c.divisor;
    }
}

TEST(DeviceLine, TheDeviceIsOpenedRawAs8N1) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    pc::inportb(com1);
    const termios t = port.pty.master_settings();  // the slave is COM1's alone
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << "no LF to CR LF on the wire";
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u) << "CR and XON/XOFF bytes pass unchanged";
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(DeviceLine, BytesTravelBothWaysInOrder) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    const std::vector<std::uint8_t> request = {0xFE, 0xFE, 0x9E, 0xE0, 0x0D, 0x0A, 0x11, 0xFD};
    const std::vector<std::uint8_t> reply = {0xFE, 0xFE, 0xE0, 0x9E, 0x0D, 0x13, 0x00, 0xFD};
    std::vector<std::uint8_t> heard;
    std::thread far_end([&] {
        heard = port.pty.read(request.size());
        port.pty.write(reply);
    });
    for (std::uint8_t b : request) {
        ASSERT_TRUE(wait_for(com1, pc::LSR_THRE, long_wait));
        pc::outportb(com1, b);
    }
    EXPECT_EQ(receive_while_polling(reply.size()), reply);
    far_end.join();
    EXPECT_EQ(heard, request);
}

void send(const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) {
        ASSERT_TRUE(wait_for(com1, pc::LSR_THRE, long_wait));
        pc::outportb(com1, b);
    }
}

// Bytes written back to back leave together once the program waits for the answer, or with
// the next byte written a byte time after them.
TEST(DeviceLine, BytesWrittenBackToBackLeaveTogetherWhenTheProgramWaits) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    const std::vector<std::uint8_t> request = {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD};
    send(request);
    EXPECT_EQ(port.pty.read(1, 20), std::vector<std::uint8_t>{}) << "held back while it writes";
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 2));
    EXPECT_EQ(port.pty.read(request.size()), request) << "gone once it waits";

    send({0x01});
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // about three byte times
    send({0x02});
    EXPECT_EQ(port.pty.read(2, 20), std::vector<std::uint8_t>{0x01});
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 2));
    EXPECT_EQ(port.pty.read(1), std::vector<std::uint8_t>{0x02});

    // A program that stops using the port before it waits (a key ends the exchange) sends what
    // it wrote from its key wait a byte time later; one that ends, as it ends.
    send({0x03});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pc::run_due_steps();
    EXPECT_EQ(port.pty.read(1, 20), std::vector<std::uint8_t>{0x03});
    send({0x04});
    pc::reset_uarts();
    EXPECT_EQ(port.pty.read(1, 20), std::vector<std::uint8_t>{0x04});
}

// On a CI-V bus every byte comes back: a program that checks the echo before the next byte
// finds each one as soon as the far end has sent it.
TEST(DeviceLine, EachEchoIsThereAsSoonAsTheFarEndSendsIt) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    const std::vector<std::uint8_t> request = {0xFE, 0xFE, 0x80, 0xE0, 0x06, 0x05, 0xFD};
    std::thread far_end([&] {
        for (std::size_t i = 0; i < request.size(); ++i) port.pty.write(port.pty.read(1));
    });
    std::vector<std::uint8_t> echoes;
    for (std::uint8_t b : request) {
        send({b});
        if (!wait_for(com1, pc::LSR_DR, 30000)) break;  // KESTRINE's poll limit
        echoes.push_back(pc::inportb(com1));
    }
    far_end.join();
    EXPECT_EQ(echoes, request);
}

TEST(DeviceLine, AfterAPauseOnlyTheNewestByteIsLeft) {
    struct Case {
        std::size_t arriving;  // bytes the far end sends
        std::size_t read;      // bytes the program reads before it pauses
    };
    for (const Case c : {Case{3, 0}, Case{40, 32}}) {
        PtyPort port;
        ASSERT_TRUE(port.pty.ok());
        program_port(com1, 12);  // two byte times: about 2 ms
        pc::inportb(com1);       // the exchange's flush read opens the device
        std::vector<std::uint8_t> bytes(c.arriving);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
        port.pty.write(bytes);
        EXPECT_EQ(receive_while_polling(c.read).size(), c.read);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the program does not poll
        EXPECT_EQ(pc::inportb(com1), bytes.back()) << "the flush read takes the newest byte";
        EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30000)) << c.arriving << " arriving";
    }
}

// A program that does a little work at every poll (TRACEL20 asks the keyboard) is still
// polling: bytes that come in meanwhile are not taken for a pause.
TEST(DeviceLine, ASlowPollingLoopStillGetsEveryByteInOrder) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    std::thread far_end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (std::uint8_t b : {0xFE, 0xFE, 0xE0, 0x9E, 0xFD}) {
            port.pty.write({b});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // 9600 bps
        }
    });
    const auto slow_status = [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
        while (std::chrono::steady_clock::now() < until) {
        }
        return pc::inportb(com1 + lsr);
    };
    std::vector<std::uint8_t> got;
    for (std::uint32_t polls = 0; polls < long_wait && got.size() < 5; ++polls) {
        if ((slow_status() & pc::LSR_DR) != 0) got.push_back(pc::inportb(com1));
    }
    far_end.join();
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0xFE, 0xFE, 0xE0, 0x9E, 0xFD}));
}

// What the tty did not take waits as in the holding register, THRE clear, and follows in
// order once the far end reads.
TEST(DeviceLine, ATtyThatTakesNoMoreHoldsTheBytesAndClearsThre) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    program_port(com1, 12);
    std::size_t written = 0;
    while (written < 1'000'000 && wait_for(com1, pc::LSR_THRE, 1000)) {
        pc::outportb(com1, static_cast<std::uint8_t>(written));
        ++written;
    }
    ASSERT_LT(written, 1'000'000u) << "the far end reads nothing, so the tty fills up";
    std::vector<std::uint8_t> heard;
    std::thread far_end([&] { heard = port.pty.read(written); });
    EXPECT_TRUE(wait_for(com1, pc::LSR_THRE, long_wait)) << "room again once the far end reads";
    far_end.join();
    ASSERT_EQ(heard.size(), written) << "every byte written follows";
    for (std::size_t i = 0; i < written; ++i) {
        ASSERT_EQ(heard[i], static_cast<std::uint8_t>(i)) << "byte " << i;
    }
}

TEST(DeviceLine, ModemLinesOnAPseudoTerminalKeepTheLineOpen) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pc::RealLine line(pty.slave());
    line.transmit(0x31);
    line.set_modem_lines(true, true);
    line.set_modem_lines(false, false);
    line.transmit(0x32);
    await_answer(line);
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(line.opens(), 1);
    EXPECT_EQ(pty.read(2), (std::vector<std::uint8_t>{0x31, 0x32}));
}

bool wait_until_closed(pc::RealLine& line) {
    for (std::uint32_t polls = 0; polls < long_wait && line.is_open(); ++polls) line.line_status();
    return !line.is_open();
}

TEST(DeviceLine, AnUnpluggedLineIsOpenedAgainAtTheNextUse) {
    TempDir dir;
    const auto link = dir / "com1";
    auto first = std::make_unique<Pty>();
    ASSERT_TRUE(first->ok());
    std::filesystem::create_symlink(first->slave(), link);
    pc::RealLine line(link.string());
    line.transmit(0x41);
    await_answer(line);
    EXPECT_EQ(first->read(1), std::vector<std::uint8_t>{0x41});

    first->close_master();  // the cable is pulled
    ASSERT_TRUE(wait_until_closed(line));
    EXPECT_FALSE(line.line_status() & pc::LSR_DR);

    Pty second;  // plugged in again, under the same name
    ASSERT_TRUE(second.ok());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.slave(), link);
    // Plugging in takes a person longer than the pause after a failed open: a look at the line
    // while it was out may have tried the old device and failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    line.transmit(0x42);
    await_answer(line);
    EXPECT_TRUE(line.is_open());
    EXPECT_EQ(line.opens(), 2);
    EXPECT_EQ(second.read(1), std::vector<std::uint8_t>{0x42});
    second.write({0x43});
    bool ready = false;
    for (std::uint32_t polls = 0; polls < long_wait && !ready; ++polls) {
        ready = (line.line_status() & pc::LSR_DR) != 0;
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(line.receive(), 0x43);
}

TEST(DeviceLine, ADeviceThatCannotBeOpenedIsAPortWithNoInstrument) {
    TempDir dir;
    const auto missing = dir / "ttyUSB9";
    const auto directory = dir / "adir";
    const auto plain = dir / "plain";
    std::filesystem::create_directory(directory);
    {
        std::FILE* f = std::fopen(plain.c_str(), "w");
        std::fclose(f);
    }
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::array<Case, 3> cases = {{
        {missing.string(), "No such file or directory"},
        {directory.string(), "Is a directory"},
        {plain.string(), "not a serial device"},
    }};
    for (const auto& c : cases) {
        pc::take_exit_reports();
        ::setenv("HALVERN_COM1", c.path.c_str(), 1);
        pc::reset_uarts();
        program_port(com1, 12);
        pc::outportb(com1, 0xFE);  // lost, as on a port with nothing connected
        EXPECT_TRUE(wait_for(com1, pc::LSR_THRE, 1)) << c.path;
        EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30000)) << c.path;
        EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 100000)) << "tried again, told once: " << c.path;
        const auto reports = pc::take_exit_reports();
        ASSERT_EQ(reports.size(), 1u) << c.path;
        EXPECT_EQ(reports[0], "COM1 (" + c.path + "): " + c.reason);
    }
    pc::reset_uarts();
    ::unsetenv("HALVERN_COM1");
}

// The reason told at exit is the port's as it stands then: a device whose reason changed
// leaves only the newest, and one that could not be opened and then could (an adapter
// plugged in later) leaves none.
TEST(DeviceLine, TheReasonAtExitIsThePortsStateAtExit) {
    TempDir dir;
    const auto link = dir / "ttyUSB0";
    const std::string source = "COM1 (" + link.string() + ")";
    pc::RealLine line(link.string(), "COM1");
    // Polls for a while of real time: long enough for the device to be tried again.
    const auto poll_for = [&line](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end && !line.is_open()) line.line_status();
    };
    constexpr std::chrono::milliseconds retried{300};
    pc::take_exit_reports();
    line.configure({9600, 8, 'N', 1});  // no such file
    std::filesystem::create_directory(link);
    poll_for(retried);
    EXPECT_EQ(pc::take_exit_reports(), std::vector<std::string>{source + ": Is a directory"});

    poll_for(retried);  // still a directory: told again
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(pty.slave(), link);  // plugged in
    poll_for(retried);
    ASSERT_TRUE(line.is_open());
    EXPECT_EQ(pc::take_exit_reports(), std::vector<std::string>{})
        << "a port that works has nothing to tell";
}

// Whether another program opening `path` finds it in exclusive mode (root opens it anyway,
// and then asks).
bool exclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY;
    int on = 0;
    ::ioctl(fd, TIOCGEXCL, &on);
    ::close(fd);
    return on != 0;
}

speed_t far_speed(const Pty& pty) {
    const termios far = pty.master_settings();
    return cfgetospeed(&far);
}

// Two programs on one line: the second finds it taken and leaves it as it is; once the first
// has let go, the second takes it at its next use.
TEST(DeviceLine, ALineInUseByAnotherProgramIsAPortWithNoInstrument) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    if (!exclusive_mode_readable(pty)) GTEST_SKIP() << exclusive_mode_unreadable;
    pc::take_exit_reports();
    auto first = std::make_unique<pc::RealLine>(pty.slave(), "COM1");
    first->configure({9600, 8, 'N', 1});
    first->receive();  // its first exchange's flush read opens the device
    EXPECT_TRUE(exclusive(pty.slave()));
    pty.write({0x43});  // a reply on its way to the first program

    pc::RealLine second(pty.slave(), "COM2");
    second.configure({1200, 7, 'E', 1});
    second.transmit(0x42);
    EXPECT_FALSE(second.is_open());
    for (int polls = 0; polls < 30000; ++polls) EXPECT_FALSE(second.line_status() & pc::LSR_DR);
    EXPECT_EQ(pty.read(1, 100), std::vector<std::uint8_t>{}) << "the second's byte is lost";
    EXPECT_EQ(far_speed(pty), speed_t{B9600}) << "the first program's settings stay";
    EXPECT_EQ(pc::take_exit_reports(),
              std::vector<std::string>{"COM2 (" + pty.slave() + "): in use by another program"});
    bool ready = false;
    for (std::uint32_t polls = 0; polls < long_wait && !ready; ++polls) {
        ready = (first->line_status() & pc::LSR_DR) != 0;
    }
    ASSERT_TRUE(ready) << "the first program's reply was not flushed away";
    EXPECT_EQ(first->receive(), 0x43);
    first->transmit(0x41);
    await_answer(*first);
    EXPECT_EQ(pty.read(1), std::vector<std::uint8_t>{0x41});

    first.reset();  // the first program ends
    EXPECT_FALSE(exclusive(pty.slave()));
    for (std::uint32_t polls = 0; polls < long_wait && !second.is_open(); ++polls) {
        second.line_status();
    }
    ASSERT_TRUE(second.is_open());
    EXPECT_TRUE(exclusive(pty.slave()));
    second.transmit(0x44);
    await_answer(second);
    EXPECT_EQ(pty.read(1), std::vector<std::uint8_t>{0x44});
    EXPECT_EQ(far_speed(pty), speed_t{B1200});
}

// A keyboard behind a pipe: a key typed during a line wait is handed over at once.
struct PipeKeys final : pc::Frontend {
    PipeKeys() { [[maybe_unused]] int ok = ::pipe(fds); }
    ~PipeKeys() override {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int next_key() override { return 0; }
    bool key_waiting() override { return false; }
    void tone_on(unsigned) override {}
    void tone_off() override {}
    void sleep(unsigned) override {}
    void work() override { ++works; }
    int key_descriptor() const override { return fds[0]; }
    void keys_ready() override { ++ready; }  // leaves the key unread: the wait must not spin
    void keys_watched() override { ++watched; }
    int fds[2] = {-1, -1};
    int works = 0;
    int ready = 0;
    int watched = 0;
};

TEST(DeviceLine, AKeyTypedDuringALineWaitReachesTheFrontEnd) {
    PtyPort port;
    ASSERT_TRUE(port.pty.ok());
    PipeKeys keys;
    pc::set_frontend(&keys);
    program_port(com1, 12);
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 5000));
    EXPECT_EQ(keys.ready, 0);
    [[maybe_unused]] auto n = ::write(keys.fds[1], "\x1b", 1);
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 5000));
    pc::set_frontend(nullptr);
    EXPECT_GE(keys.ready, 1);
    EXPECT_GE(keys.works, 2) << "the screen may be shown during long waits";
}

// Every block watches the keyboard, the short ones of a reply under way too: a key typed
// meanwhile is handed over in the block it was typed in.
TEST(DeviceLine, EveryBlockWatchesTheKeyboard) {
    PipeKeys keys;
    pc::set_frontend(&keys);
    int silent[2] = {-1, -1};
    ASSERT_EQ(::pipe(silent), 0);
    const auto block_for = [&](pc::Nanoseconds length, int times) {
        for (int i = 0; i < times; ++i)
            pc::block_on_line(silent[0], POLLIN, pc::monotonic_now() + length);
    };
    block_for(1'000'000, 10);
    const int watches = keys.watched;
    [[maybe_unused]] auto n = ::write(keys.fds[1], "\x1b", 1);
    const pc::Nanoseconds typed = pc::monotonic_now();
    block_for(100'000'000, 1);
    const pc::Nanoseconds handed = pc::monotonic_now() - typed;
    pc::set_frontend(nullptr);
    ::close(silent[0]);
    ::close(silent[1]);
    EXPECT_EQ(watches, 10);
    EXPECT_EQ(keys.ready, 1);
    EXPECT_LT(handed, 50'000'000) << "the key ends the block";
}

// A reply the program says it expects is taken in together once its first byte is in: the
// wait sleeps through the rest, the keyboard watched, instead of waking for every byte.
TEST(DeviceLine, AnExpectedReplyIsTakenInTogether) {
    const std::vector<std::uint8_t> reply = {0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x22,
                                             0x00, 0x50, 0x27, 0x46, 0x04, 0xFD};
    for (const std::uint32_t told : {0U, 12U}) {
        PtyPort port;
        ASSERT_TRUE(port.pty.ok());
        PipeKeys keys;
        pc::set_frontend(&keys);
        program_port(com1, 12);
        std::thread far_end([&] {
            port.pty.read(1);
            for (const std::uint8_t b : reply) {
                port.pty.write({b});
                std::this_thread::sleep_for(std::chrono::microseconds(1042));  // 9600 bps
            }
        });
        send({0x09});
        std::vector<std::uint8_t> got;
        pc::expect_received_bytes(com1, told);
        while (got.size() < reply.size()) {
            pc::expect_status_reads(com1 + lsr, 30000);  // TRACEL20's poll limit
            if (!wait_for(com1, pc::LSR_DR, 30000)) break;
            got.push_back(pc::inportb(com1));
        }
        far_end.join();
        pc::set_frontend(nullptr);
        EXPECT_EQ(got, reply) << told;
        if (told == 0) {
            EXPECT_GE(keys.watched, 12) << "a block a byte";
        } else {
            EXPECT_LE(keys.watched, 9) << "the rest of the reply slept through";
        }
    }
}

// A line that brought a reply faster than its rate (a program filling a pseudo-terminal) is not
// gathered again; plugged in again under its name, it may be a real cable: judged anew.
TEST(DeviceLine, AFloodedLineOpenedAgainIsJudgedAnewAndGatheredAgain) {
    TempDir dir;
    const auto link = dir / "com1";
    PipeKeys keys;
    pc::set_frontend(&keys);
    // One request and its 12-byte reply, paced at 9600 bps or flooded (the rest at once, 2 ms
    // after the first byte); the blocks the wait made on the keyboard meanwhile.
    const auto blocks_for_reply = [&](pc::RealLine& line, Pty& far, bool flood) {
        std::thread far_end([&] {
            far.read(1);
            for (std::size_t i = 0; i < 12; ++i) {
                far.write({static_cast<std::uint8_t>(i)});
                std::this_thread::sleep_for(std::chrono::microseconds(flood ? 0 : 1042));
                if (flood && i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const int before = keys.watched;
        line.transmit(0x09);
        line.expect_received_bytes(12);
        std::size_t got = 0;
        for (bool ready = true; got < 12 && ready; ++got) {
            line.expect_status_reads(30000);  // TRACEL20's poll limit
            ready = false;
            for (std::uint32_t polls = 0; polls < 30000 && !ready; ++polls) {
                ready = (line.line_status() & pc::LSR_DR) != 0;
            }
            if (ready) line.receive();
        }
        far_end.join();
        EXPECT_EQ(got, 12U) << (flood ? "the flood" : "a paced reply");
        return keys.watched - before;
    };
    auto first = std::make_unique<Pty>();
    ASSERT_TRUE(first->ok());
    std::filesystem::create_symlink(first->slave(), link);
    pc::RealLine line(link.string());
    line.configure({.bits_per_second = 9600});
    // A descriptor number that an earlier line had is heard only once a block times out: a
    // first reply lets that pass before the flood, whose first byte must be seen alone.
    blocks_for_reply(line, *first, false);
    blocks_for_reply(line, *first, true);
    EXPECT_GE(blocks_for_reply(line, *first, false), 12) << "the flooded line, taken as it comes";

    first->close_master();  // the adapter pulled
    ASSERT_TRUE(wait_until_closed(line));
    Pty second;
    ASSERT_TRUE(second.ok());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.slave(), link);
    EXPECT_LE(blocks_for_reply(line, second, false), 9) << "plugged in again: gathered again";
    EXPECT_EQ(line.opens(), 2);
    pc::set_frontend(nullptr);
}

// A short block keeps the line registered from block to block; a line closed and opened again
// under the same descriptor number (an unplugged adapter back) is still heard.
TEST(DeviceLine, AShortBlockHearsALineOpenedAgainUnderItsNumber) {
    const auto block = [](int fd) {
        return pc::block_on_line(fd, POLLIN, pc::monotonic_now() + 1'000'000);
    };
    int first[2] = {-1, -1};
    int second[2] = {-1, -1};
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);
    char byte = 0;
    EXPECT_EQ(block(first[0]), 0) << "silent";
    ASSERT_EQ(::write(first[1], "a", 1), 1);
    EXPECT_EQ(block(first[0]), POLLIN);
    ASSERT_EQ(::read(first[0], &byte, 1), 1);
    ASSERT_EQ(::dup2(second[0], first[0]), first[0]);
    ASSERT_EQ(::write(second[1], "b", 1), 1);
    EXPECT_EQ(block(first[0]), POLLIN) << "the line behind the same number";
    ASSERT_EQ(::read(first[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    EXPECT_EQ(block(first[0]), 0) << "silent again, and no spin on the old line";
    ASSERT_EQ(::write(second[1], "c", 1), 1);
    EXPECT_EQ(block(first[0]), POLLIN);
    for (int fd : {first[0], first[1], second[0], second[1]}) ::close(fd);
}

// A port let go at a key wait is taken again under the descriptor number it had: the first reply
// after the take wakes the told wait as it comes, not when the wait's block reaches its limit.
TEST(DeviceLine, TheFirstReplyAfterATakeAgainWakesTheWait) {
    Pty far;
    ASSERT_TRUE(far.ok());
    auto owned = std::make_unique<pc::TtyFarEnd>(far.slave(), "COM1");
    const pc::TtyFarEnd& tty = *owned;
    pc::RealLine line(std::move(owned));
    line.configure({.bits_per_second = 9600});
    struct Heard {
        int descriptor;
        pc::Nanoseconds after;  // from the reply's byte to its data ready
    };
    // One request byte; its one-byte reply comes 10 ms later, while the wait blocks.
    const auto exchange = [&] {
        std::atomic<pc::Nanoseconds> replied{0};
        std::thread far_end([&] {
            far.read(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            replied = pc::monotonic_now();
            far.write({0x5A});
        });
        line.transmit(0x09);
        const int descriptor = tty.descriptor();
        line.expect_status_reads(500000);  // RIVDL_20's poll limit, about 1 s
        bool ready = false;
        for (std::uint32_t polls = 0; polls < 500000 && !ready; ++polls) {
            ready = (line.line_status() & pc::LSR_DR) != 0;
        }
        const pc::Nanoseconds heard = pc::monotonic_now();
        far_end.join();
        EXPECT_TRUE(ready);
        EXPECT_EQ(line.receive(), 0x5A);
        return Heard{descriptor, heard - replied.load()};
    };
    const Heard first = exchange();
    line.let_go();
    const Heard again = exchange();
    EXPECT_EQ(line.opens(), 2);
    ASSERT_EQ(again.descriptor, first.descriptor) << "the case needs the number again";
    EXPECT_LT(first.after, 40'000'000);
    EXPECT_LT(again.after, 40'000'000) << "taken again: heard within a few ms, not at the limit";
}

}  // namespace

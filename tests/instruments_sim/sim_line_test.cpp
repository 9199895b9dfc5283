// halvern-sim itself on a pseudo-terminal, serving its hidden echo instrument: the path and the
// link, bytes both ways, pacing at the rate the tool set, unplugging and plugging in again, line
// faults, and its command line. Timings are reported, and only checked against the line time
// that the pacing can never beat.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <numeric>

#include "tests/instruments_sim/sim_process.hpp"

namespace {

using simtest::SimProcess;

// A file that cannot be opened reads as an empty string, so a later find() fails its check instead
// of throwing.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat looks at the link itself. With stat, a link whose pseudo-terminal has gone would fail the
// call and count as removed, and the unplug test could pass with the link still there.
bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The error_code overload gives an empty path when there is no link, so this can be polled while
// the cable is out without throwing.
std::string link_target(const std::string& path) {
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

// Bytes count up from 0 and wrap after 255. The tests ask for at most 192, so the value of a byte
// is also its index.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// Writes `bytes` and reads as many back; the seconds that took.
double round_trip(int fd, const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& back) {
    auto start = std::chrono::steady_clock::now();
    // EXPECT, because gtest's ASSERT macros need a function that returns void. Lost bytes leave
    // `back` short once read_bytes has waited its 5 s, and the caller's comparison then fails.
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    back = simtest::read_bytes(fd, bytes.size());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SimLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a tree without the simulator
        // reports skips, not failures.
        if (!std::filesystem::exists(simtest::simulator())) GTEST_SKIP() << "halvern-sim not built";
    }
    // Must stay the first member: `link` and `errors` are built from it, and members are
    // initialised in the order they are declared.
    simtest::TempDir dir;
    std::string link = dir / "com1";
    std::string errors = dir / "stderr";
};

TEST_F(SimLine, PrintsThePathLinksItAndEchoesBytes) {
    SimProcess sim({"echo", "--link", link}, errors);
    auto path = sim.next_line();
    ASSERT_TRUE(path) << read_text(errors);
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(path->rfind("/dev/pts/", 0), 0u) << *path;
    // Checked without polling, so the link has to be in place before the simulator prints the
    // path.
    EXPECT_EQ(link_target(link), *path);
    int fd = simtest::open_line(link);
    ASSERT_GE(fd, 0);
    std::vector<std::uint8_t> back;
    round_trip(fd, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}, back);
    EXPECT_EQ(back, (std::vector<std::uint8_t>{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}));
    ::close(fd);
    // A tool closing its end is no hang-up for the simulator: the next one is served too.
    fd = simtest::open_line(link);
    // A terminal in its usual mode would turn 0x0D into 0x0A on input. It comes back unchanged
    // because open_line makes the line raw at each opening.
    round_trip(fd, {0x0D}, back);
    EXPECT_EQ(back, std::vector<std::uint8_t>{0x0D});
    ::close(fd);
    sim.signal(SIGTERM);
    // wait_exit gives 128 plus the signal number for a killed process, 143 for SIGTERM. A 0
    // therefore means that the simulator caught the signal and ended by itself, which is when it
    // can remove the link.
    EXPECT_EQ(sim.wait_exit(5000), 0);
    EXPECT_FALSE(is_link(link)) << "the link outlived the simulator";
}

TEST_F(SimLine, PacesBothDirectionsAtTheRateTheToolSet) {
    std::string log = dir / "wire.log";
    SimProcess sim({"echo", "--pace", "--link", link, "--log", log}, errors);
    ASSERT_TRUE(sim.next_line()) << read_text(errors);
    struct Case {
        // The B constants are codes for termios, not numbers of bits per second, so the rate is
        // kept beside them for the arithmetic.
        speed_t speed;
        unsigned bps;
        std::size_t bytes;
    };
    // Byte counts are a hundredth of the rate, so each case has the same line time: 96 * 10 / 9600
    // = 0.1 s.
    for (Case c : {Case{B9600, 9600, 96}, Case{B4800, 4800, 48}, Case{B19200, 19200, 192}}) {
        int fd = simtest::open_line(link, c.speed);
        ASSERT_GE(fd, 0);
        std::vector<std::uint8_t> back;
        double seconds = round_trip(fd, pattern(c.bytes), back);
        ::close(fd);
        EXPECT_EQ(back, pattern(c.bytes)) << c.bps;
        // Ten bits per byte at 8N1: a start bit, eight data bits and a stop bit.
        double line_time = c.bytes * 10.0 / c.bps;
        std::cout << "[ figure ] " << c.bytes << " bytes echoed at " << c.bps << " bps: " << seconds
                  << " s (line time " << line_time << " s)\n";
        RecordProperty("echo_" + std::to_string(c.bps) + "_seconds", std::to_string(seconds));
        // A lower bound alone, since a busy machine can make the trip longer but not shorter. The
        // factor leaves 20 % of slack: 0.08 s for a line time of 0.1 s.
        EXPECT_GE(seconds, 0.8 * line_time) << c.bps;
        std::string settings = "line " + std::to_string(c.bps) + " 8N1";
        // The simulator is still running here, so the log line has to reach the file before the
        // echo is back.
        EXPECT_NE(read_text(log).find(settings), std::string::npos) << read_text(log);
    }
    // Unpaced, for comparison.
    SimProcess fast({"echo", "--link", dir / "fast"}, dir / "fast.err");
    // This second simulator runs beside the paced one, hence its own link and stderr file.
    ASSERT_TRUE(fast.next_line());
    int fd = simtest::open_line(dir / "fast");
    std::vector<std::uint8_t> back;
    double seconds = round_trip(fd, pattern(96), back);
    ::close(fd);
    EXPECT_EQ(back, pattern(96));
    std::cout << "[ figure ] 96 bytes echoed unpaced: " << seconds << " s\n";
}

TEST_F(SimLine, SignalsUnplugAndPlugInANewLineAtTheLink) {
    SimProcess sim({"echo", "--link", link}, errors);
    auto first = sim.next_line();
    ASSERT_TRUE(first) << read_text(errors);
    int fd = simtest::open_line(link);
    ASSERT_GE(fd, 0);
    sim.signal(SIGUSR1);
    // A signal is handled some time after kill() returns, so the result is polled for. The tool's
    // end stays open meanwhile, to see the hang-up below.
    ASSERT_TRUE(simtest::eventually([&] { return !is_link(link); })) << "the link stayed";
    EXPECT_FALSE(std::filesystem::exists(*first)) << "the old slave stayed";
    // poll reports POLLHUP even though the request names just POLLIN.
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLHUP) << "the tool's end saw no hang-up";
    ::close(fd);
    sim.signal(SIGUSR2);
    // Plugging in prints a path again, as at the start. It is not compared with the first one,
    // because the system may give out a freed number again.
    auto second = sim.next_line();
    ASSERT_TRUE(second) << read_text(errors);
    EXPECT_EQ(link_target(link), *second);
    fd = simtest::open_line(link);
    std::vector<std::uint8_t> back;
    round_trip(fd, {1, 2, 3}, back);
    EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 3}));
    ::close(fd);
}

TEST_F(SimLine, UnplugsAtTheNthByteAndPlugsInAgainLater) {
    SimProcess sim({"echo", "--link", link, "--unplug-after=5", "--replug-after=200"}, errors);
    ASSERT_TRUE(sim.next_line()) << read_text(errors);
    int fd = simtest::open_line(link);
    std::vector<std::uint8_t> back;
    // Each echo is read before the next byte goes out, so exactly four bytes are counted and
    // answered when the fifth is written.
    for (std::uint8_t b = 0; b < 4; ++b) {
        round_trip(fd, {b}, back);
        EXPECT_EQ(back, std::vector<std::uint8_t>{b});
    }
    // The cable goes at the 5th byte, which is not answered.
    ASSERT_EQ(::write(fd, "\x04", 1), 1);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLHUP) << "the tool's end saw no hang-up";
    ::close(fd);
    auto second = sim.next_line();
    ASSERT_TRUE(second) << read_text(errors);
    // link_target is empty while the link is away, so the comparison simply stays false until the
    // new link stands.
    ASSERT_TRUE(simtest::eventually([&] { return link_target(link) == *second; }));
    fd = simtest::open_line(link);
    // Ten bytes pass the count of five again, which would show a second unplugging.
    round_trip(fd, pattern(10), back);
    EXPECT_EQ(back, pattern(10)) << "unplugging is once only";
    ::close(fd);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait_exit(5000), 0);
    // Read after the exit, because the counts are written to stderr at the end.
    EXPECT_NE(read_text(errors).find("unplugs 1"), std::string::npos) << read_text(errors);
}

TEST_F(SimLine, LineFaultsReachTheToolAndAreReportedAtExit) {
    SimProcess sim({"echo", "--link", link, "--noise=1", "--seed=7"}, errors);
    ASSERT_TRUE(sim.next_line()) << read_text(errors);
    int fd = simtest::open_line(link);
    std::vector<std::uint8_t> back;
    round_trip(fd, pattern(20), back);
    ::close(fd);
    // Fatal, because the loop below would prove little on a short answer.
    ASSERT_EQ(back.size(), 20u);
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_NE(back[i], i) << "byte " << i << " unchanged";
    sim.signal(SIGINT);
    EXPECT_EQ(sim.wait_exit(5000), 0);
    // Twenty for twenty bytes sent and echoed: a byte is counted once, not once for each
    // direction.
    EXPECT_NE(read_text(errors).find("noise 20"), std::string::npos) << read_text(errors);
}

TEST_F(SimLine, LatencyHoldsBytesForTheAdaptersTimer) {
    SimProcess sim({"echo", "--link", link, "--latency=40"}, errors);
    ASSERT_TRUE(sim.next_line()) << read_text(errors);
    int fd = simtest::open_line(link);
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i) {
        std::vector<std::uint8_t> back;
        // The cast is needed because braces do not allow narrowing an int to a byte. The times are
        // printed and not checked, the echoed values are.
        seconds.push_back(round_trip(fd, {static_cast<std::uint8_t>(i)}, back));
        EXPECT_EQ(back, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
    }
    ::close(fd);
    std::cout << "[ figure ] one-byte round trips with a 40 ms latency timer:";
    for (double s : seconds) std::cout << ' ' << s;
    std::cout << " s\n";
}

TEST_F(SimLine, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line that cannot be understood, 1 for a good one whose link cannot be
        // made.
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "no INSTRUMENT"},
        {{"oscilloscope"}, 2, "unknown instrument"},
        {{"echo", "--pase"}, 2, "unknown option --pase"},
        {{"echo", "--noise=often"}, 2, "--noise"},
        {{"echo", "stray"}, 2, "unexpected argument"},
        {{"echo", "--link", dir / "missing-dir/com1"}, 1, "missing-dir"},
    };
    for (const Case& c : cases) {
        // Each start truncates the stderr file, so the text found belongs to this case. Waiting
        // for the exit first makes sure that it is complete.
        SimProcess sim(c.args, errors);
        EXPECT_EQ(sim.wait_exit(5000), c.status) << c.says;
        EXPECT_NE(read_text(errors).find(c.says), std::string::npos) << read_text(errors);
    }
}

TEST_F(SimLine, HelpNamesTheInstrumentsAndTheLineOptions) {
    SimProcess sim({"--help"}, errors);
    // next_line gives nullopt at the end of the output. Draining stdout before waiting for the
    // exit keeps a long help text from blocking on a full pipe.
    std::string help;
    while (auto line = sim.next_line()) help += *line + "\n";
    EXPECT_EQ(sim.wait_exit(5000), 0);
    for (const char* part : {"tracelle options:", "rivelon options:", "mardock options:",
                             "kestrine options:", "--pace", "--unplug-after=N", "--link=PATH"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // The test instrument is not for users.
    EXPECT_NE(help.find("INSTRUMENT: tracelle, rivelon, mardock or kestrine\n"), std::string::npos);
    // The hidden instrument must stay out of the option sections as well as out of the list of
    // names.
    EXPECT_EQ(help.find("echo options:"), std::string::npos);
}

}  // namespace

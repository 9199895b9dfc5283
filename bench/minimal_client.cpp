// bench_minimal_client: the least a program can do to download a Tracelle's memories, as the
// floor that TRACEL20's CPU and speed are held against on the same paced line.
//
// Usage: bench_minimal_client [--sleep] LINE
// Sets LINE raw at 9600 8N1, waits for one key on stdin (the terminal is put raw), then makes
// TRACEL20's exchanges: the identification, then for memory 0000 upward the frequency and the
// count, up to the empty memory or a refusal. Each request leaves in one write(); each reply
// byte costs one poll() (the line and the silent keyboard) and one read(). A byte that does
// not come within 60 ms fails the attempt; ten failed attempts end the run. Then it prints
// "Download complete!" (or "COMMUNICATION ERROR") and the memory count, and waits for a key.
// --sleep: the client knows each good reply's length and sleeps through it: one poll() until
// its first byte, one sleep for the rest's byte times, one read() of the whole; bytes still
// missing then (a late or short reply) are taken byte by byte as above.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>

namespace {

constexpr std::uint8_t end_byte = 0xFD;
constexpr std::uint8_t refusal = 0xFA;
constexpr int byte_timeout_ms = 60;  // TRACEL20's 30,000 status reads
constexpr int attempts = 10;
constexpr long character_ns = 10L * 1'000'000'000L / 9600;  // 10 bits at 9600 bps

int line = -1;
bool sleeping = false;  // --sleep

bool raw(int fd, speed_t speed) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (speed != B0) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// Waits for the line (the silent keyboard watched too) up to the byte time-out.
bool byte_in() {
    std::array<pollfd, 2> fds{{{line, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}}};
    return ::poll(fds.data(), fds.size(), byte_timeout_ms) > 0 && fds[0].revents != 0;
}

void sleep_bytes(std::size_t bytes) {
    const auto ns = static_cast<long>(bytes) * character_ns;
    const timespec length{ns / 1'000'000'000L, ns % 1'000'000'000L};
    ::clock_nanosleep(CLOCK_MONOTONIC, 0, &length, nullptr);
}

// One attempt: the request in one write, the reply up to its end byte; `length`: the good
// reply's, slept through after its first byte when sleeping.
bool attempt(std::span<const std::uint8_t> request, std::array<std::uint8_t, 32>& reply,
             std::size_t length) {
    if (::write(line, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        return false;
    }
    std::size_t got = 0;
    if (sleeping) {
        if (!byte_in()) return false;
        sleep_bytes(length - 1);
        const ssize_t n = ::read(line, reply.data(), reply.size());
        if (n <= 0) return false;
        got = static_cast<std::size_t>(n);
        if (std::find(reply.begin(), reply.begin() + n, end_byte) != reply.begin() + n) {
            return true;
        }
    }
    for (; got < reply.size(); ++got) {
        if (!byte_in() || ::read(line, &reply[got], 1) != 1) return false;
        if (reply[got] == end_byte) return true;
    }
    return true;
}

// The reply's header and its end byte where the request's kind puts it.
bool exchange(std::span<const std::uint8_t> request, std::array<std::uint8_t, 32>& reply,
              std::size_t end_at) {
    for (int n = 0; n < attempts; ++n) {
        reply.fill(0);
        if (!attempt(request, reply, end_at + 1)) continue;
        const bool header =
            reply[0] == 0xFE && reply[1] == 0xFE && reply[2] == 0xE0 && reply[3] == request[2];
        if (header && (reply[4] == refusal || reply[end_at] == end_byte)) return true;
    }
    return false;
}

std::uint8_t packed(int value) {
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

// The number of memories downloaded, or -1 when a request ran out of attempts.
int download() {
    std::array<std::uint8_t, 32> reply{};
    const std::array<std::uint8_t, 7> identify{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, end_byte};
    if (!exchange(identify, reply, 11)) return -1;
    for (int memory = 0; memory <= 9999; ++memory) {
        std::array<std::uint8_t, 9> request{
            0xFE,    0xFE, 0x9E, 0xE0, 0x7F, 0x22, packed(memory / 100), packed(memory % 100),
            end_byte};
        if (!exchange(request, reply, 11)) return -1;
        if (reply[4] == refusal) return memory;
        request[5] = 0x23;
        if (!exchange(request, reply, 9)) return -1;
        if (reply[4] == refusal) return memory;
        if (reply[6] == 0 && reply[7] == 0 && reply[8] == 0) return memory;  // empty
    }
    return 10000;
}

void wait_for_key() {
    std::uint8_t key = 0;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    while (::poll(&p, 1, -1) >= 0 && ::read(STDIN_FILENO, &key, 1) == 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    sleeping = argc == 3 && std::string_view{argv[1]} == "--sleep";
    if (argc != (sleeping ? 3 : 2)) {
        std::fprintf(stderr, "usage: bench_minimal_client [--sleep] LINE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    line = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (line < 0 || !raw(line, B9600)) {
        std::perror(path);
        return 1;
    }
    termios keyboard{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &keyboard) == 0;
    if (terminal) raw(STDIN_FILENO, B0);
    std::printf("Ready\r\n");
    std::fflush(stdout);
    wait_for_key();
    const int memories = download();
    if (memories < 0) {
        std::printf("COMMUNICATION ERROR\r\n");
    } else {
        std::printf("Download complete! %d memories\r\n", memories);
    }
    std::fflush(stdout);
    wait_for_key();
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &keyboard);
    ::close(line);
    return memories < 0 ? 1 : 0;
}

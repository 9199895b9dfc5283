// Real time and CPU time of a wait for a byte that never comes, on a pseudo-terminal behind
// COM1, polled as the tools poll: a count of line-status reads. And the CPU time each byte of a
// stream paced at 9600 bps costs the program that waits for it behind COM2, against the least
// a process pays on this machine to be woken for a byte: a blocking read() of the same stream.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <termios.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/com/com_ports.hpp"
#include "platform/uart/registers.hpp"

namespace {

constexpr std::uint16_t com1 = 0x3F8;
constexpr std::uint16_t com2 = 0x2F8;
constexpr std::int64_t byte_ns_9600 = 1'041'667;

void program_9600_8n1(std::uint16_t base) {
    pc::outportb(base + pc::LCR, pc::LCR_DLAB | pc::LCR_WLEN8);
    pc::outportb(base + pc::DLL, 12);
    pc::outportb(base + pc::DLM, 0);
    pc::outportb(base + pc::LCR, pc::LCR_WLEN8);
    pc::outportb(base + pc::IER, 0);
    pc::outportb(base + pc::MCR, 0);
}

bool wait_for_data(std::uint32_t limit, std::uint16_t base = com1) {
    for (std::uint32_t polls = 0; polls < limit; ++polls) {
        if ((pc::inportb(base + pc::LSR) & pc::LSR_DR) != 0) return true;
    }
    return false;
}

// A pseudo-terminal whose master writes one byte every byte time at 9600 bps while it runs.
class PacedStream {
  public:
    PacedStream() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        termios t{};
        ::tcgetattr(master_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(master_, TCSANOW, &t);
        writer_ = std::thread([this] { write_paced(); });
    }
    ~PacedStream() {
        running_ = false;
        writer_.join();
        ::close(master_);
    }
    PacedStream(const PacedStream&) = delete;
    PacedStream& operator=(const PacedStream&) = delete;
    std::string slave() const { return ::ptsname(master_); }

  private:
    void write_paced() {
        timespec due{};
        ::clock_gettime(CLOCK_MONOTONIC, &due);
        while (running_) {
            due.tv_nsec += byte_ns_9600;
            if (due.tv_nsec >= 1'000'000'000) {
                due.tv_nsec -= 1'000'000'000;
                ++due.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            const std::uint8_t byte = 0x55;
            [[maybe_unused]] auto n = ::write(master_, &byte, 1);
        }
    }
    int master_ = -1;
    std::atomic<bool> running_{true};
    std::thread writer_;
};

// One attempt's receive wait as the tools make it: the flush read, then the poll loop. The
// slowest and fastest single wait are kept besides the mean.
void silent_wait(benchmark::State& state) {
    const auto limit = static_cast<std::uint32_t>(state.range(0));
    double slowest = 0;
    double fastest = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pc::inportb(com1));
        benchmark::DoNotOptimize(wait_for_data(limit));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        fastest = std::min(fastest, took.count());
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["fastest_ms"] = fastest;
}

// Each iteration is one status read of a line where nothing arrives, as in a time-out: its CPU
// time is what the program pays per empty read, the blocks in poll() shared out among them.
void empty_status_read(benchmark::State& state) {
    benchmark::DoNotOptimize(pc::inportb(com1));
    for (auto _ : state) benchmark::DoNotOptimize(pc::inportb(com1 + 5));
}

// Each iteration is one byte of the paced stream, waited for through COM2's status register
// and read from its receive buffer; the CPU time is this thread's.
void received_byte(benchmark::State& state) {
    pc::inportb(com2);
    for (auto _ : state) {
        if (!wait_for_data(30000, com2)) {
            state.SkipWithError("no byte came");
            return;
        }
        benchmark::DoNotOptimize(pc::inportb(com2));
    }
}

// The same stream read with a blocking read() on a raw tty: one wake-up per byte and nothing
// else, the floor under any program that takes each byte as it comes.
void received_byte_floor(benchmark::State& state, const std::string& slave) {
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCIFLUSH);
    for (auto _ : state) {
        std::uint8_t byte = 0;
        benchmark::DoNotOptimize(::read(fd, &byte, 1));
    }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    // The far end: a pseudo-terminal whose master is kept open and never writes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
    ::setenv("HALVERN_COM1", ::ptsname(master), 1);
    program_9600_8n1(com1);
    const PacedStream stream;
    ::setenv("HALVERN_COM2", stream.slave().c_str(), 1);
    program_9600_8n1(com2);

    benchmark::RegisterBenchmark("uart_wait/30000", silent_wait)
        ->Arg(30000)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("uart_wait/500000", silent_wait)
        ->Arg(500000)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("empty_status_read", empty_status_read)
        ->Iterations(500'000)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("received_byte/9600", received_byte)
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(
        "received_byte_floor/9600",
        [&stream](benchmark::State& state) { received_byte_floor(state, stream.slave()); })
        ->Iterations(2000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pc::reset_uarts();
    ::close(master);
    return 0;
}

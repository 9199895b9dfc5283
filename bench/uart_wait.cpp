// Real time and CPU time of a wait for a byte that never comes, on a pseudo-terminal behind
// COM1, polled as the tools poll: a count of line-status reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/uart/uart.hpp"

namespace {

constexpr std::uint16_t com1 = 0x3F8;

void program_9600_8n1() {
    pc::outportb(com1 + 3, 0x83);
    pc::outportb(com1 + 0, 12);
    pc::outportb(com1 + 1, 0);
    pc::outportb(com1 + 3, 0x03);
    pc::outportb(com1 + 1, 0);
    pc::outportb(com1 + 4, 0);
}

bool wait_for_data(std::uint32_t limit) {
    for (std::uint32_t polls = 0; polls < limit; ++polls) {
        if ((pc::inportb(com1 + 5) & 0x01) != 0) return true;
    }
    return false;
}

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

}  // namespace

int main(int argc, char** argv) {
    // The far end: a pseudo-terminal whose master is kept open and never writes.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
    ::setenv("HALVERN_COM1", ::ptsname(master), 1);
    program_9600_8n1();

    benchmark::RegisterBenchmark("uart_wait/30000", silent_wait)
        ->Arg(30000)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("uart_wait/500000", silent_wait)
        ->Arg(500000)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pc::reset_uarts();
    ::close(master);
    return 0;
}

// CPU time of one whole exchange through halvern::transmit_command and the 8250 model against
// an instrument model on the in-process line (PeerBackend), for each tool's serial variant: the
// flush read, every byte of the request (and KESTRINE's echo of each), every byte of the reply.
// The in-process line takes no real time, so this is what the program itself spends.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "instruments/kestrine.hpp"
#include "instruments/mardock.hpp"
#include "instruments/mardock_table.hpp"
#include "instruments/peer.hpp"
#include "instruments/rivelon.hpp"
#include "instruments/tracelle.hpp"
#include "instruments/tracelle_table.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/line/peer_backend.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/initialize_port.hpp"
#include "serial/retry.hpp"
#include "serial/set_command.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "tools/KESTRINE/profile.hpp"
#include "tools/MARDOCK/profile.hpp"
#include "tools/RIVDL_20/profile.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

constexpr std::int16_t com1 = 0x3F8;

// The instrument on COM1 and the tool's variant in force, the port programmed.
class Line {
  public:
    Line(instruments::Instrument& instrument, const halvern::Profile& profile)
        : peer_(instrument), line_(peer_) {
        halvern::use_profile(profile);
        halvern::base = com1;
        halvern::rate = 0;  // 9600 bps where the tool has a rate
        pc::attach_line(1, &line_);
        halvern::initialize_port();
    }
    ~Line() { pc::reset_uarts(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

  private:
    instruments::InstrumentPeer peer_;
    pc::PeerBackend line_;
};

void exchanges(benchmark::State& state) {
    for (auto _ : state) {
        const std::int16_t result = halvern::transmit_command();
        if (result != 0) {
            state.SkipWithError("the exchange failed");
            return;
        }
        benchmark::DoNotOptimize(halvern::response);
    }
}

void tracel20_memory_frequency(benchmark::State& state) {
    instruments::TracelleSettings settings;
    settings.memories = instruments::tracelle_memories(50);
    instruments::Tracelle tracelle(settings);
    Line line(tracelle, tracel20::profile);
    halvern::set_command(
        std::array<std::uint8_t, 9>{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x05, 0xFD});
    exchanges(state);
}

void mardock_memory_frequency(benchmark::State& state) {
    instruments::MardockSettings settings;
    settings.memories = instruments::generated_memories(50);
    instruments::Mardock mardock(settings);
    Line line(mardock, mardock::profile);
    halvern::set_command(
        std::array<std::uint8_t, 9>{0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x40, 0x00, 0x05, 0xFD});
    exchanges(state);
}

void kestrine_identification(benchmark::State& state) {
    instruments::Kestrine kestrine(instruments::KestrineSettings{});
    Line line(kestrine, kestrine::profile);
    halvern::set_command(std::array<std::uint8_t, 7>{0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x09, 0xFD});
    exchanges(state);
}

void rivdl_20_memory_frequency(benchmark::State& state) {
    std::array<std::size_t, instruments::rivelon_banks> used{};
    used.fill(10);
    instruments::Rivelon rivelon(instruments::RivelonContent::generated(used, 10, 1));
    Line line(rivelon, rivdl_20::profile);
    halvern::set_command(std::string_view("MF00005?"));
    exchanges(state);
}

}  // namespace

BENCHMARK(tracel20_memory_frequency);
BENCHMARK(rivdl_20_memory_frequency);
BENCHMARK(mardock_memory_frequency);
BENCHMARK(kestrine_identification);

BENCHMARK_MAIN();

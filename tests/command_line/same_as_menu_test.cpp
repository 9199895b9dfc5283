// Each command-line action against the menu action it stands for, the whole program in-process:
// the same simulated instrument, the menu driven by keys, the command line by its options. The
// bytes on the wire and the file must be the same, byte for byte; the command line's exit
// status tells the outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "instruments/kestrine.hpp"
#include "instruments/mardock.hpp"
#include "instruments/rivelon.hpp"
#include "instruments/tracelle.hpp"
#include "shell/command_line.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/typist.hpp"
#include "tools/KESTRINE/profile.hpp"
#include "tools/MARDOCK/profile.hpp"
#include "tools/RIVDL_20/profile.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using MakeInstrument = std::function<std::unique_ptr<instruments::Instrument>()>;

struct Case {
    const char* name;
    const halvern::Profile* profile;
    MakeInstrument instrument;
    const char* keys;  // from the title screen to the exit
    std::vector<std::string> options;
    int status;        // the command line's
    const char* file;  // the file both write, nullptr for none
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct Outcome {
    Bytes wire;
    std::optional<std::string> file;
    int status = -1;
    std::string errors;  // the command line's stderr
};

Outcome by_menu(const Case& c) {
    const auto instrument = c.instrument();
    harness::Program program(*c.profile, *instrument);
    harness::Typist typist(program.keys);
    typist.type(c.keys);
    EXPECT_TRUE(program.run()) << "the keys ran out";
    Outcome run{program.line.from_pc(), std::nullopt, program.status, {}};
    if (c.file != nullptr) run.file = harness::read_file(program.dir.path() / c.file);
    return run;
}

Outcome by_command_line(const Case& c) {
    const auto instrument = c.instrument();
    harness::Program program(*c.profile, *instrument);
    std::vector<std::string> words{std::string(c.profile->program)};
    words.insert(words.end(), c.options.begin(), c.options.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status =
        halvern::answer_command_line(*c.profile, static_cast<int>(words.size()), argv.data());
    Outcome run{program.line.from_pc(), std::nullopt, status,
                testing::internal::GetCapturedStderr()};
    if (c.file != nullptr) run.file = harness::read_file(program.dir.path() / c.file);
    return run;
}

std::vector<instruments::TracelleMemory> channels(int n) {
    std::vector<instruments::TracelleMemory> table;
    for (int i = 0; i < n; ++i) {
        table.push_back({144'000'000U + static_cast<std::uint64_t>(i) * 12'500U,
                         static_cast<std::uint32_t>(i + 1)});
    }
    return table;
}

MakeInstrument tracelle(int memories, std::optional<int> refuse_from = {}) {
    return [=] {
        instruments::TracelleSettings s;
        s.memories = channels(memories);
        s.refuse_from = refuse_from;
        return std::make_unique<instruments::Tracelle>(s);
    };
}

// Logging that the recorder ends: after `requests` current-frequency requests it refuses
// every one, so both ways end at COMMUNICATION ERROR with the same bytes sent.
MakeInstrument logging_tracelle(long requests) {
    return [=] {
        instruments::TracelleSettings s;
        s.log_sequence = {145'500'000, 145'500'000, 118'100'000,
                          433'925'000, 433'925'000, 145'500'000};
        auto recorder = std::make_unique<instruments::Tracelle>(s);
        instruments::Tracelle* r = recorder.get();
        r->heard = [r, requests](const instruments::TracelleRequest& q) {
            if (q.kind == instruments::TracelleReply::current && q.index + 1 >= requests) {
                r->settings().refuse_current = instruments::TracelleSettings::always;
            }
        };
        return recorder;
    };
}

MakeInstrument rivelon(const std::array<std::size_t, 10>& banks, std::size_t log) {
    return [=] {
        return std::make_unique<instruments::Rivelon>(
            instruments::RivelonContent::generated(banks, log, 7));
    };
}

MakeInstrument mardock(std::uint8_t address, std::uint32_t bps, int memories) {
    return [=] {
        instruments::MardockSettings s;
        s.address = address;
        s.bits_per_second = bps;
        for (int i = 0; i < memories; ++i) {
            s.memories.push_back({430'000'000U + static_cast<std::uint64_t>(i) * 25'000U,
                                  static_cast<std::uint32_t>(100 + i)});
        }
        return std::make_unique<instruments::Mardock>(s);
    };
}

MakeInstrument kestrine(std::uint8_t address = 0x80, std::uint32_t bps = 9600) {
    return [=] {
        instruments::KestrineSettings s;
        s.address = address;
        s.bits_per_second = bps;
        return std::make_unique<instruments::Kestrine>(s);
    };
}

// A cable with nothing at its end.
struct Silent final : instruments::Instrument {
    std::string_view name() const override { return "nothing"; }
    void receive(std::uint8_t /*byte*/, instruments::Output& /*out*/) override {}
};

MakeInstrument nothing() {
    return [] { return std::make_unique<Silent>(); };
}

const std::vector<Case> cases{
    {"tracel20_download",
     &tracel20::profile,
     tracelle(40),
     " 3y 5y",
     {"--download"},
     0,
     "FREQ.DAT"},
    {"tracel20_download_to_another_file",
     &tracel20::profile,
     tracelle(5),
     " 2other.dat\r3y 5y",
     {"--download", "--output=OTHER.DAT"},
     0,
     "OTHER.DAT"},
    {"tracel20_download_ended_by_a_refusal",
     &tracel20::profile,
     tracelle(20, 7),
     " 3y 5y",
     {"--download"},
     0,
     "FREQ.DAT"},
    {"tracel20_download_of_a_silent_recorder",
     &tracel20::profile,
     nothing(),
     " 3y 5y",
     {"--download"},
     halvern::exit_unreachable,
     "FREQ.DAT"},
    {"rivdl_20_download",
     &rivdl_20::profile,
     rivelon({3, 0, 2, 0, 0, 0, 0, 0, 0, 1}, 4),
     " 3y 4y",
     {"--download"},
     0,
     "MEMORY.TXT"},
    {"mardock_download_at_its_rate_and_address",
     &mardock::profile,
     mardock(0xB7, 2400, 12),
     " 2337 5y 6y",
     {"--download", "--rate", "2400", "--address", "b7"},
     0,
     "FREQ.DAT"},
    {"mardock_download_at_another_address",
     &mardock::profile,
     mardock(0xB7, 9600, 3),
     " 5y 6y",
     {"--download"},
     halvern::exit_unreachable,
     "FREQ.DAT"},
    {"kestrine_mode", &kestrine::profile, kestrine(), " 41 6y", {"--mode", "am"}, 0, nullptr},
    {"kestrine_frequency",
     &kestrine::profile,
     kestrine(),
     " 5445.0125\r6y",
     {"--frequency", "445.0125"},
     0,
     nullptr},
    {"kestrine_both_at_its_rate_and_address",
     &kestrine::profile,
     kestrine(0x85, 4800),
     " 2235 43 5145.5\r6y",
     {"--frequency=145.5", "--rate=4800", "--mode=WFM", "--address=85"},
     0,
     nullptr},
    {"kestrine_with_no_board",
     &kestrine::profile,
     nothing(),
     " 43 6y",
     {"--mode", "WFM"},
     halvern::exit_unreachable,
     nullptr},
};

class SameAsMenu : public testing::TestWithParam<Case> {};

TEST_P(SameAsMenu, SendsTheSameBytesAndWritesTheSameFile) {
    const Case& c = GetParam();
    const Outcome menu = by_menu(c);
    const Outcome command = by_command_line(c);
    EXPECT_EQ(command.status, c.status) << command.errors;
    EXPECT_FALSE(menu.wire.empty());
    EXPECT_EQ(command.wire, menu.wire);
    EXPECT_EQ(command.file, menu.file);
}

// The menu's logging ends at COMMUNICATION ERROR when the recorder stops answering; the command
// line's goes on (it waits for the recorder's return), so against a recorder that never stops
// it runs until the harness ends it. Up to the menu's end both sent the same bytes (the
// refused attempts are the same request again) and logged the same frequencies; a log line's
// time may differ by the second between the two runs, its frequency may not.
std::vector<std::string> frequencies_in(const std::optional<std::string>& file) {
    std::vector<std::string> lines;
    if (!file) return lines;
    for (std::size_t at = 0; at < file->size(); at = file->find('\n', at) + 1) {
        lines.push_back(file->substr(at, 20));
    }
    return lines;
}

TEST(SameAsMenu, LogsTheSameFrequenciesAndGoesOnWhereTheMenuEnds) {
    constexpr long answered = 9;
    const auto stopping = logging_tracelle(answered);
    const auto menu_recorder = stopping();
    harness::Program menu(tracel20::profile, *menu_recorder);
    harness::Typist typist(menu.keys);
    typist.type(" 4 5y");
    ASSERT_TRUE(menu.run());
    const auto menu_lines = frequencies_in(harness::read_file(menu.dir.path() / "FREQ.DAT"));
    EXPECT_EQ(menu_lines.size(), 4U);

    const auto going_on = logging_tracelle(std::numeric_limits<long>::max());
    const auto recorder = going_on();
    harness::Program command(tracel20::profile, *recorder);
    char name[] = "TRACEL20";
    char log[] = "--log";
    char* argv[] = {name, log, nullptr};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_THROW(halvern::answer_command_line(tracel20::profile, 2, argv), harness::RunawayRun);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const auto file = harness::read_file(command.dir.path() / "FREQ.DAT");
    EXPECT_EQ(file, out) << "stdout is not the file's lines";
    EXPECT_EQ(frequencies_in(file), menu_lines);
    const auto& sent = command.line.from_pc();
    const auto& menu_sent = menu.line.from_pc();
    ASSERT_GE(sent.size(), menu_sent.size());
    EXPECT_TRUE(std::equal(menu_sent.begin(), menu_sent.end(), sent.begin()));
}

INSTANTIATE_TEST_SUITE_P(Actions, SameAsMenu, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

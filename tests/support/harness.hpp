// A whole program in-process: its real main loop with scripted keys, an instrument model on
// COM1 (or any port), and a scratch directory as the working directory for its files.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "instruments/instrument.hpp"
#include "instruments/peer.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/line/peer_backend.hpp"
#include "shell/shell.hpp"
#include "tests/support/scratch_directory.hpp"

namespace harness {

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run whose program has sent this many bytes is taken for one that would never end (a
// retry rule that broke, against an instrument that answers forever): it stops as a failed
// run at once instead of spinning until the test's time-out. The longest legitimate run, a
// download of all 10,000 memories, sends under 200,000.
constexpr std::size_t runaway_bytes = 1'000'000;

struct RunawayRun : std::runtime_error {
    RunawayRun() : std::runtime_error("the program kept sending: a run without end") {}
};

// The instrument on the program's line, stopping a runaway run.
class BoundedPeer final : public pc::Peer {
  public:
    explicit BoundedPeer(pc::Peer& peer) : peer_(peer) {}
    void line_changed(const pc::LineParams& params) override { peer_.line_changed(params); }
    void modem_changed(bool dtr, bool rts) override { peer_.modem_changed(dtr, rts); }
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        if (line.from_pc().size() > runaway_bytes) throw RunawayRun();
        peer_.from_pc(byte, line);
    }
    void tick(pc::PeerBackend& line) override { peer_.tick(line); }

  private:
    pc::Peer& peer_;
};

// A far end that never answers: a port with a cable but no instrument.
class SilentPeer final : public pc::Peer {
  public:
    void from_pc(std::uint8_t /*byte*/, pc::PeerBackend& /*line*/) override {}
};

// One program run: keys, screens and tones (frontend), the line on COM1 (line), files in dir.
// The other three COM ports get silent lines of their own, so no run ever opens a device.
class Program {
  public:
    Program(const halvern::Profile& profile, instruments::Instrument& instrument, int com = 1)
        : peer_(instrument), bounded_(peer_), line(bounded_), com_(com) {
        pc::reset_uarts();
        for (int n = 1; n <= 4; ++n) pc::attach_line(n, &line_on(n));
        halvern::use_profile(profile);
    }
    // Nothing but a silent line on any port.
    explicit Program(const halvern::Profile& profile, int com = 1)
        : Program(profile, no_instrument(), com) {}
    ~Program() { pc::reset_uarts(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs main() to its end; false when the key script ran out first. A run that would not
    // end throws RunawayRun, which fails the test (or the benchmark).
    bool run() {
        try {
            status = halvern::main();
            return true;
        } catch (const pc::ScriptEnded&) {
            return false;
        }
    }

    // The line behind COMn: the instrument's on its port, a silent one on the others.
    pc::PeerBackend& line_on(int com) {
        return com == com_ ? line : spare_[static_cast<std::size_t>(com - 1)];
    }

    test_support::WorkingDirectory dir;  // the program's working directory while it lives
    pc::ScriptFrontend keys;

  private:
    struct NoInstrument final : instruments::Instrument {
        std::string_view name() const override { return "nothing"; }
        void receive(std::uint8_t /*byte*/, instruments::Output& /*out*/) override {}
    };
    static instruments::Instrument& no_instrument() {
        static NoInstrument nothing;
        return nothing;
    }

    instruments::InstrumentPeer peer_;
    BoundedPeer bounded_;
    SilentPeer silent_;
    std::array<pc::PeerBackend, 4> spare_{pc::PeerBackend{silent_}, pc::PeerBackend{silent_},
                                          pc::PeerBackend{silent_}, pc::PeerBackend{silent_}};

  public:
    pc::PeerBackend line;
    int status = -1;

  private:
    int com_;
};

}  // namespace harness

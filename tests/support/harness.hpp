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
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "instruments/instrument.hpp"
#include "instruments/peer.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/uart/peer_backend.hpp"
#include "platform/uart/uart.hpp"

namespace harness {

// A fresh directory that becomes the working directory for the life of the object.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvern-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        : peer_(instrument), line(peer_), com_(com) {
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

    // Runs main() to its end; false when the key script ran out first.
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

    ScratchDirectory dir;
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

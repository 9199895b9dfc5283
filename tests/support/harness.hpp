// A whole program in-process: its real main loop with scripted keys, an instrument model on
// COM1 (or any port), and a scratch directory as the working directory for its files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

// One program run: keys, screens and tones (frontend), the line on COM1 (line), files in dir.
class Program {
public:
    Program(const halvern::Profile& profile, instruments::Instrument& instrument, int com = 1)
        : peer_(instrument), line(peer_), com_(com) {
        pc::reset_uarts();
        pc::attach_line(com_, &line);
        halvern::use_profile(profile);
    }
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

    ScratchDirectory dir;
    pc::ScriptFrontend keys;

private:
    instruments::InstrumentPeer peer_;

public:
    pc::PeerBackend line;
    int status = -1;

private:
    int com_;
};

}  // namespace harness

// One program run under the fuzzer: the tool's real main(), a line behind each COM port, and a
// scratch directory as the working directory, emptied before every run.
//
// Interface summary:
//   run_program(profile, lines)  main() with these lines on COM1..COM4; its status, or -1 when
//                                the keys ran out or the run was cut short (RunOver). Files
//                                left open by a cut-short run are closed.
//   output_files()               every file the run left, name and content
//   output(name)                 one of them; empty when it does not exist
//   SilentPeer                   a far end that never answers
//
// The scratch directory is the working directory only during main(), so libFuzzer's own paths
// keep their meaning. It is made once per process under $TMPDIR and stays when the process
// ends (libFuzzer leaves without running exit handlers): tests/fuzz/run points TMPDIR into
// its own folder of build/fuzz/runs.
#pragma once

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/com/com_ports.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/line/peer_backend.hpp"
#include "shell/shell.hpp"
#include "tests/fuzz/verdict.hpp"
#include "tests/support/scratch_directory.hpp"

namespace fuzz {

class SilentPeer final : public pc::Peer {
  public:
    void from_pc(std::uint8_t /*byte*/, pc::PeerBackend& /*line*/) override {}
};

inline const test_support::ScratchDirectory& scratch() {
    static const test_support::ScratchDirectory directory("halvern-fuzz");
    return directory;
}

inline int run_program(const halvern::Profile& profile,
                       const std::array<pc::LineBackend*, 4>& lines) {
    scratch().clear();
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(scratch().path());
    pc::reset_uarts();
    for (int com = 1; com <= 4; ++com) {
        pc::attach_line(com, lines[static_cast<std::size_t>(com - 1)]);
    }
    halvern::use_profile(profile);
    int status = -1;
    try {
        status = halvern::main();
    } catch (const pc::ScriptEnded&) {
    } catch (const RunOver&) {
    }
    pc::close_all_files();
    pc::reset_uarts();
    std::filesystem::current_path(home);
    return status;
}

inline std::map<std::string, std::string> output_files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

inline std::optional<std::string> output(const std::string& name) {
    const auto files = output_files();
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
}

}  // namespace fuzz

// TRACEL20 in-process against a simulated Tracelle on COM1, in a scratch directory.
//
// Keys are typed as a person types them (harness::Typist): a key pressed during an exchange is
// press(), typically from the recorder's `heard` callback.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/tracelle.hpp"
#include "platform/console/screen.hpp"
#include "tests/support/dialogs.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/typist.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace tracel20_test {

constexpr int esc = 27;

// Key presses: any key past the title screen, and the way out through "<5>  Exit to DOS".
constexpr std::string_view title = " ";
constexpr std::string_view exit_keys = "5y";

using harness::Dialog;
using harness::dialog_name;

class Session {
  public:
    explicit Session(instruments::TracelleSettings settings = {})
        : recorder(std::move(settings)),
          program(tracel20::profile, recorder),
          typist(program.keys) {}

    // Runs the program with these keys; true when it reached its end through the exit.
    bool run(std::string_view keys) {
        typist.type(keys);
        return program.run() && program.status == 0;
    }

    std::optional<std::string> file(std::string_view name = "FREQ.DAT") const {
        return harness::read_file(program.dir.path() / name);
    }
    std::vector<std::string> file_lines(std::string_view name = "FREQ.DAT") const;

    // The message dialog shown during the run, if any (the last one).
    Dialog dialog() const;
    // Requests of a kind the recorder answered.
    int heard(instruments::TracelleReply kind) const;

    instruments::Tracelle recorder;
    harness::Program program;
    harness::Typist typist;
};

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no newline>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

inline std::vector<std::string> Session::file_lines(std::string_view name) const {
    const auto text = file(name);
    return text ? lines_of(*text) : std::vector<std::string>{};
}

inline Dialog Session::dialog() const {
    Dialog found = Dialog::none;
    for (const pc::Screen& screen : program.keys.screens()) {
        if (const Dialog shown = harness::dialog_on(screen); shown != Dialog::none) found = shown;
    }
    return found;
}

// Requests on the wire, told apart by their command and sub-command bytes.
inline int Session::heard(instruments::TracelleReply kind) const {
    const auto& bytes = program.line.from_pc();
    int n = 0;
    for (std::size_t i = 0; i + 5 < bytes.size(); ++i) {
        if (bytes[i] != 0xFE || bytes[i + 1] != 0xFE || bytes[i + 2] != 0x9E) continue;
        const std::uint8_t command = bytes[i + 4];
        const std::uint8_t sub = bytes[i + 5];
        using instruments::TracelleReply;
        const bool match =
            (kind == TracelleReply::current && command == 0x03) ||
            (command == 0x7F && ((kind == TracelleReply::identification && sub == 0x09) ||
                                 (kind == TracelleReply::frequency && sub == 0x22) ||
                                 (kind == TracelleReply::count && sub == 0x23)));
        n += match ? 1 : 0;
    }
    return n;
}

}  // namespace tracel20_test

// A reply-stream fuzz run: the fuzz peer on COM1, silent lines on COM2..COM4, a fixed key
// script, and the checks every such run shares.
//
// Interface summary:
//   ReplyRun(data, size, rules)   the input and the tool's line rules
//   ReplyRun::run(profile, keys)  main() with these typed keys
//   ReplyRun::ended_cleanly()     main() ended with status 0 through the exit, every typed key
//                                 used, every key pressed during an exchange read
//   ReplyRun::dialogs_are(d)      the message dialogs seen: d alone, or none for Dialog::none
//   ReplyRun::lines_fit(file, p)  the file holds whole lines of these layouts only; its lines
//   same_lines(got, expected)     the lines written are the lines expected, in order
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_program.hpp"
#include "tests/fuzz/record_formats.hpp"
#include "tests/fuzz/reply_peer.hpp"

namespace fuzz {

class ReplyRun {
  public:
    ReplyRun(const std::uint8_t* data, std::size_t size, LineRules rules)
        : input(data, size), peer(input, std::move(rules), keys), line(peer) {}

    void run(const halvern::Profile& profile, std::string_view typed) {
        keys.type(typed);
        status = run_program(profile, {&line, &spare_[0], &spare_[1], &spare_[2]});
    }

    void ended_cleanly() const {
        require(status == 0, "the program did not end through its exit (keys left: %zu)",
                keys.keys_left());
        require(keys.keys_left() == 0, "%zu typed keys were not read", keys.keys_left());
        require(keys.pressed_left() == 0, "a key pressed during an exchange was not read");
    }

    void dialogs_are(Dialog expected) const {
        const auto& seen = keys.dialogs();
        const std::size_t n = expected == Dialog::none ? 0 : 1;
        require(seen.size() == n && (n == 0 || seen[0] == expected),
                "dialogs: %zu seen, the first %s; expected %s", seen.size(),
                seen.empty() ? "-" : name_of(seen[0]), name_of(expected));
    }

    std::vector<std::string> lines_fit(const std::string& text,
                                       std::initializer_list<std::string_view> layouts) const {
        std::vector<std::string_view> lines;
        require(split_lines(text, lines), "the file ends in a partial line");
        std::vector<std::string> out;
        for (const std::string_view l : lines) {
            bool ok = false;
            for (const std::string_view layout : layouts) ok = ok || fits_pattern(l, layout);
            require(ok, "a line of the wrong layout: \"%.*s\"", static_cast<int>(l.size()),
                    l.data());
            out.emplace_back(l);
        }
        return out;
    }

    Input input;
    Frontend keys;
    ReplyPeer peer;
    pc::PeerBackend line;
    int status = -1;

  private:
    SilentPeer silent_;
    std::array<pc::PeerBackend, 3> spare_{pc::PeerBackend{silent_}, pc::PeerBackend{silent_},
                                          pc::PeerBackend{silent_}};
};

inline void same_lines(const std::vector<std::string>& got,
                       const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
        require(got[i] == expected[i], "line %zu is \"%s\", expected \"%s\"", i, got[i].c_str(),
                expected[i].c_str());
    }
    require(got.size() == expected.size(), "%zu lines written, %zu expected", got.size(),
            expected.size());
}

}  // namespace fuzz

// A key-stream fuzz run: every input byte one key code, typed ahead; a well-behaved instrument
// on COM1 and silent lines on COM2..COM4, all under one budget of status reads; the settings
// and the screen checked at every wait for a key and at the end. Where the tool has a file
// name, each time its dialog closes the name is what the keys typed into it make.
//
// Interface summary:
//   max_keys                   longer inputs are cut: a run stays short
//   key_code(byte)             the key a byte stands for; "/" and "\" become "_", so every
//                              file name typed stays inside the scratch directory
//   BudgetPeer                 a pc::Peer around another that ends the run (RunOver) once the
//                              lines together have seen `limit` status reads
//   KeysRun(data, size, i, r)  the keys, the instrument on COM1, the tool's SettingRules
//   KeysRun::run(profile)      main() until the exit or the keys (or the budget) run out;
//                              after the exit the screen is empty, light grey on black
//   KeysRun::also              a check of the tool's own, run with the others at every wait
//   FilenameWatch              the file-name dialog: the line typed, in capitals, or the old
//                              name for an empty line
//   KeysRun::files_fit(p)      every file the run left holds whole lines of these layouts
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/peer.hpp"
#include "tests/fuzz/fuzz_frontend.hpp"
#include "tests/fuzz/fuzz_program.hpp"
#include "tests/fuzz/line_entry.hpp"
#include "tests/fuzz/record_formats.hpp"
#include "tests/fuzz/settings_invariants.hpp"

namespace fuzz {

constexpr std::size_t max_keys = 300;

constexpr int key_code(std::uint8_t byte) {
    return byte == '/' || byte == '\\' ? '_' : byte;
}

class BudgetPeer final : public pc::Peer {
  public:
    BudgetPeer(pc::Peer& inner, std::uint64_t& reads, std::uint64_t limit)
        : inner_(inner), reads_(reads), limit_(limit) {}

    void line_changed(const pc::LineParams& params) override { inner_.line_changed(params); }
    void modem_changed(bool dtr, bool rts) override { inner_.modem_changed(dtr, rts); }
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override { inner_.from_pc(byte, line); }
    void tick(pc::PeerBackend& line) override {
        if (++reads_ > limit_) throw RunOver();
        inner_.tick(line);
    }

  private:
    pc::Peer& inner_;
    std::uint64_t& reads_;
    std::uint64_t limit_;
};

class FilenameWatch {
  public:
    explicit FilenameWatch(const Frontend& keys) : dialog_(keys, " SELECT OUTPUT FILENAME ") {}

    void at_wait() {
        const auto before = state_;
        state_ = dialog_.at_wait();
        if (state_ == DialogKeys::State::open && before != DialogKeys::State::open) {
            old_ = halvern::filename.data();
        }
        if (state_ != DialogKeys::State::closed) return;
        const auto lines = typed_lines(dialog_.keys(), 76);
        require(lines.size() == 1, "the file-name dialog took %zu lines", lines.size());
        std::string expected = lines[0].empty() ? old_ : lines[0];
        for (char& c : expected) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        require(expected == halvern::filename.data(), "file name \"%s\", expected \"%s\"",
                halvern::filename.data(), expected.c_str());
    }

  private:
    DialogKeys dialog_;
    DialogKeys::State state_ = DialogKeys::State::shut;
    std::string old_;
};

class KeysRun {
  public:
    // Status reads a run may take: a few hundred exchanges, or a handful of time-outs.
    static constexpr std::uint64_t read_budget = 1'000'000;
    // Looks at the keyboard between typed keys during an exchange, and after the last key.
    static constexpr std::uint64_t pace = 3'000;
    static constexpr std::uint64_t idle = 30'000;

    KeysRun(const std::uint8_t* data, std::size_t size, instruments::Instrument& instrument,
            SettingRules rules)
        : instrument_peer_(instrument), rules_(rules) {
        for (std::size_t i = 0; i < std::min(size, max_keys); ++i) keys.type(key_code(data[i]));
        keys.typed_ahead(pace, idle);
        keys.at_wait = [this] {
            check();
            if (rules_.filename) filename_.at_wait();
        };
    }

    void run(const halvern::Profile& profile) {
        const int status = run_program(profile, {&lines_[0], &lines_[1], &lines_[2], &lines_[3]});
        check();
        if (status == 0) left_clean();
    }

    // After the exit: an empty light-grey-on-black screen, the normal cursor.
    static void left_clean() {
        const pc::Screen& s = pc::screen();
        bool blank = true;
        for (int row = 1; row <= pc::Screen::rows; ++row) {
            for (int column = 1; column <= pc::Screen::columns; ++column) {
                blank = blank && s.at(column, row) == pc::Cell{' ', pc::LIGHTGRAY};
            }
        }
        require(blank && s.cursor == pc::Cursor::normal && s.window == pc::Window{},
                "the screen after the exit is not empty, light grey, with the normal cursor");
    }

    void check() const {
        check_settings(rules_);
        check_screen();
        if (also) also();
    }

    // Every file left: its lines; each fits one of the layouts.
    std::vector<std::string> files_fit(std::initializer_list<std::string_view> layouts) const {
        std::vector<std::string> all;
        for (const auto& [name, text] : output_files()) {
            std::vector<std::string_view> lines;
            require(split_lines(text, lines), "%s ends in a partial line", name.c_str());
            for (const std::string_view l : lines) {
                bool ok = false;
                for (const std::string_view layout : layouts) ok = ok || fits_pattern(l, layout);
                require(ok, "%s: a line of the wrong layout: \"%.*s\"", name.c_str(),
                        static_cast<int>(l.size()), l.data());
                all.emplace_back(l);
            }
        }
        return all;
    }

    Frontend keys;
    std::function<void()> also;

  private:
    instruments::InstrumentPeer instrument_peer_;
    SilentPeer silent_;
    std::uint64_t reads_ = 0;
    std::array<BudgetPeer, 4> budgeted_{
        BudgetPeer{instrument_peer_, reads_, read_budget}, BudgetPeer{silent_, reads_, read_budget},
        BudgetPeer{silent_, reads_, read_budget}, BudgetPeer{silent_, reads_, read_budget}};
    std::array<pc::PeerBackend, 4> lines_{
        pc::PeerBackend{budgeted_[0]}, pc::PeerBackend{budgeted_[1]}, pc::PeerBackend{budgeted_[2]},
        pc::PeerBackend{budgeted_[3]}};
    SettingRules rules_;
    FilenameWatch filename_{keys};
};

}  // namespace fuzz

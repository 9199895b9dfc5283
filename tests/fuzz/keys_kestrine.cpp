// KESTRINE's main loop and dialogs under arbitrary keys (port, rate, address, mode and
// frequency dialogs) against a well-behaved Kestrine board at 80, 9600 bps. The settings stay
// valid throughout: a mode of the three, a frequency the receiver takes on its channel steps.
// Back at the main menu after the mode or frequency dialog: the dialog closed at the first key
// or entry that it takes; the receiver holds the settings when the configuration went
// through; the dialog's setting is the old one when it did not; the other setting is untouched.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "instruments/kestrine.hpp"
#include "tests/fuzz/keys_run.hpp"
#include "tests/fuzz/line_entry.hpp"
#include "tools/KESTRINE/profile.hpp"

namespace {

using namespace fuzz;
using Digits = std::array<std::uint8_t, 8>;

Digits frequency_now() {
    using namespace halvern;
    return {freq_1g, freq_100m, freq_10m, freq_1m, freq_100k, freq_10k, freq_1k, freq_100};
}

std::uint64_t hertz(const Digits& d) {
    std::uint64_t hz = 0;
    for (const std::uint8_t digit : d) hz = hz * 10 + digit;
    return hz * 100;
}

// An entry in megahertz: four digits before the point at most that count (zeros may lead),
// four after it (zeros may follow), in the receiver's range and on its channel steps.
std::optional<Digits> entry_frequency(std::string_view entry) {
    if (std::count(entry.begin(), entry.end(), '.') > 1) return std::nullopt;
    if (!std::all_of(entry.begin(), entry.end(),
                     [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) {
        return std::nullopt;
    }
    const std::size_t point = std::min(entry.find('.'), entry.size());
    const std::string_view whole = entry.substr(0, point);
    const std::string_view fraction = point < entry.size() ? entry.substr(point + 1) : "";
    Digits d{};
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[whole.size() - 1 - i];
        if (i < 4) {
            d[3 - i] = static_cast<std::uint8_t>(c - '0');
        } else if (c != '0') {
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        if (i < 4) {
            d[4 + i] = static_cast<std::uint8_t>(fraction[i] - '0');
        } else if (fraction[i] != '0') {
            return std::nullopt;
        }
    }
    if (!acceptable_frequency(d)) return std::nullopt;
    return d;
}

std::optional<std::uint8_t> mode_key(int key) {
    if (key == '1') return 2;
    if (key == '2') return 5;
    if (key == '3') return 6;
    return std::nullopt;
}

// Follows the mode and frequency dialogs from screen to screen.
class Watch {
  public:
    Watch(const Frontend& keys, const instruments::Kestrine& board)
        : mode_(keys, " SELECT RECEIVER MODE "),
          frequency_(keys, " SELECT RECEIVE FREQUENCY "),
          failure_(keys, " COMMUNICATION ERROR "),
          board_(board) {}

    void at_wait() {
        const auto mode_state = mode_.at_wait();
        const auto frequency_state = frequency_.at_wait();
        failure_state_ = failure_.at_wait();
        if (mode_state == DialogKeys::State::closed) mode_closed();
        if (frequency_state == DialogKeys::State::closed) frequency_closed();
        if (mode_state != DialogKeys::State::open && frequency_state != DialogKeys::State::open) {
            old_mode_ = halvern::mode;  // what a dialog opened next finds
            old_frequency_ = frequency_now();
        }
    }

  private:
    // COMMUNICATION ERROR came up since the dialog opened.
    bool failed() const { return failure_state_ != DialogKeys::State::shut; }

    void mode_closed() {
        const auto& keys = mode_.keys();
        require(!keys.empty(), "the mode dialog read no key");
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            require(keys[i] != 13 && !mode_key(keys[i]), "the mode dialog went on after key %d",
                    keys[i]);
        }
        const int last = keys.back();
        require(last == 13 || mode_key(last), "the mode dialog closed at key %d", last);
        const std::uint8_t chosen = last == 13 ? old_mode_ : *mode_key(last);
        require(frequency_now() == old_frequency_, "the mode dialog changed the frequency");
        configured(halvern::mode == chosen, halvern::mode == old_mode_);
    }

    void frequency_closed() {
        const auto lines = typed_lines(frequency_.keys(), 10);
        require(!lines.empty(), "the frequency dialog read no line");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            require(!lines[i].empty() && !entry_frequency(lines[i]),
                    "the frequency dialog went on after \"%s\"", lines[i].c_str());
        }
        const std::string& last = lines.back();
        const auto digits = entry_frequency(last);
        require(last.empty() || digits, "the frequency dialog took \"%s\"", last.c_str());
        const Digits chosen = last.empty() ? old_frequency_ : *digits;
        require(halvern::mode == old_mode_, "the frequency dialog changed the mode");
        configured(frequency_now() == chosen, frequency_now() == old_frequency_);
    }

    // Configured: the new setting, and the receiver holds it; else the old setting.
    void configured(bool new_setting, bool old_setting) const {
        if (failed()) {
            require(old_setting, "the configuration failed, the old setting is not back");
            return;
        }
        require(new_setting, "configured, but the setting is not the one chosen");
        const instruments::Receiver& r = board_.receiver();
        require(r.mode == halvern::mode && r.frequency_hz == hertz(frequency_now()),
                "configured, but the receiver holds mode %u, %llu Hz", r.mode,
                static_cast<unsigned long long>(r.frequency_hz));
    }

    DialogKeys mode_;
    DialogKeys frequency_;
    DialogKeys failure_;
    DialogKeys::State failure_state_ = DialogKeys::State::shut;
    const instruments::Kestrine& board_;
    std::uint8_t old_mode_ = 0;
    Digits old_frequency_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    instruments::Kestrine board(instruments::KestrineSettings{});
    KeysRun run(data, size, board,
                {.rate = true, .first_address = 0x80, .last_address = 0x8F, .receiver = true});
    Watch watch(run.keys, board);
    run.also = [&watch] { watch.at_wait(); };
    run.run(kestrine::profile);
    return 0;
}

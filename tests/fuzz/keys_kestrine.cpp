// KESTRINE's main loop and dialogs under arbitrary keys (port, rate, address, mode and
// frequency dialogs) against a well-behaved Kestrine board at 80, 9600 bps. The settings stay
// valid throughout: a mode of the three, a frequency the receiver takes on its channel steps.
// Back at the main menu after the mode or frequency dialog, the receiver holds the settings
// when the configuration went through, and the dialog's setting is the old one when it did not.
#include <string>

#include "instruments/kestrine.hpp"
#include "tests/fuzz/keys_run.hpp"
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

// Follows the dialogs from screen to screen.
class Watch {
  public:
    explicit Watch(const instruments::Kestrine& board) : board_(board) {}

    void at_wait() {
        const pc::Screen& s = pc::screen();
        const std::string title = s.text(21, 8, 40);
        const auto shows = [&title](const char* text) {
            return title.find(text) != std::string::npos;
        };
        if (shows(" SELECT RECEIVER MODE ")) return open(Dialog::mode);
        if (shows(" SELECT RECEIVE FREQUENCY ")) return open(Dialog::frequency);
        if (dialog_ == Dialog::none) return;
        if (shows(" COMMUNICATION ERROR ")) {
            failed_ = true;
        } else if (s.text(25, 17, 16) == "ENTER SELECTION:") {
            back_at_menu();
        }
    }

  private:
    enum class Dialog : std::uint8_t { none, mode, frequency };

    void open(Dialog d) {
        if (dialog_ != Dialog::none) return;
        dialog_ = d;
        failed_ = false;
        old_mode_ = halvern::mode;
        old_frequency_ = frequency_now();
    }

    void back_at_menu() {
        if (dialog_ == Dialog::mode) {
            require(frequency_now() == old_frequency_, "the mode dialog changed the frequency");
            if (failed_) require(halvern::mode == old_mode_, "the old mode is not back");
        } else {
            require(halvern::mode == old_mode_, "the frequency dialog changed the mode");
            if (failed_)
                require(frequency_now() == old_frequency_, "the old frequency is not back");
        }
        if (!failed_) {
            const instruments::Receiver& r = board_.receiver();
            require(r.mode == halvern::mode && r.frequency_hz == hertz(frequency_now()),
                    "configured, but the receiver holds mode %u, %llu Hz", r.mode,
                    static_cast<unsigned long long>(r.frequency_hz));
        }
        dialog_ = Dialog::none;
    }

    const instruments::Kestrine& board_;
    Dialog dialog_ = Dialog::none;
    bool failed_ = false;
    std::uint8_t old_mode_ = 0;
    Digits old_frequency_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    instruments::Kestrine board(instruments::KestrineSettings{});
    KeysRun run(data, size, board,
                {.rate = true, .first_address = 0x80, .last_address = 0x8F, .receiver = true});
    Watch watch(board);
    run.also = [&watch] { watch.at_wait(); };
    run.run(kestrine::profile);
    return 0;
}

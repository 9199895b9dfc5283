// The keyboard and screen of a fuzz run: typed keys from a script, keys pressed while the
// program works, and the message dialog shown at each wait for a typed key. No real time.
//
// Interface summary:
//   Dialog                 the message dialogs a person can see
//   dialog_on(screen)      the one on the screen, if any
//   menu_on(screen)        whether the main menu shows, with no dialog over it
//   Frontend::type(keys)   keys the person types, one per wait for a key
//   Frontend::press(code)  a key pressed while the program works: kbhit() sees it, and it is
//                          read before any typed key
//   Frontend::typed_ahead(pace, idle)  typed keys are seen by kbhit() too, as a person types
//                          ahead: the next one `pace` looks at the keyboard after the last was
//                          read; once they have run out, `idle` more looks end the run (RunOver)
//   Frontend::at_wait      called at every wait for a typed key, before the key is handed out
//   Frontend::dialogs()    the message dialogs seen at those waits, in order
//   Frontend::next_typed() the typed key the program gets next; -1 when none is left
//
// A wait for a typed key when none is left throws pc::ScriptEnded.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/console/frontend.hpp"
#include "platform/console/screen.hpp"
#include "platform/console/script_frontend.hpp"
#include "tests/fuzz/verdict.hpp"

namespace fuzz {

enum class Dialog : std::uint8_t { none, communication_error, download_complete, file_error };

inline const char* name_of(Dialog d) {
    switch (d) {
        case Dialog::none:
            return "no dialog";
        case Dialog::communication_error:
            return "COMMUNICATION ERROR";
        case Dialog::download_complete:
            return "Download complete!";
        case Dialog::file_error:
            return "FILE ERROR";
    }
    return "?";
}

// Titles stand on row 2 of the dialog box (screen row 8), the completion text on its row 7.
inline Dialog dialog_on(const pc::Screen& screen) {
    const std::string title = screen.text(21, 8, 40);
    if (title.find(" COMMUNICATION ERROR ") != std::string::npos) {
        return Dialog::communication_error;
    }
    if (title.find(" FILE ERROR ") != std::string::npos) return Dialog::file_error;
    if (screen.text(21, 13, 40).find("Download complete!") != std::string::npos) {
        return Dialog::download_complete;
    }
    return Dialog::none;
}

inline bool menu_on(const pc::Screen& screen) {
    for (int row = 2; row <= 23; ++row) {
        if (screen.text(25, row, 16) == "ENTER SELECTION:") return true;
    }
    return false;
}

class Frontend final : public pc::Frontend {
  public:
    Frontend() : previous_(&pc::frontend()) { pc::set_frontend(this); }
    ~Frontend() override { pc::set_frontend(previous_); }
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    void type(std::string_view keys) {
        for (const char c : keys) typed_.push_back(static_cast<unsigned char>(c));
    }
    void type(int code) { typed_.push_back(code); }
    void press(int code) { pressed_.push_back(code); }
    void typed_ahead(std::uint64_t pace, std::uint64_t idle) {
        typed_ahead_ = true;
        pace_ = pace;
        idle_ = idle;
    }

    std::function<void()> at_wait;
    const std::vector<Dialog>& dialogs() const { return dialogs_; }
    std::size_t keys_left() const { return typed_.size(); }
    int next_typed() const { return typed_.empty() ? -1 : typed_.front(); }
    std::size_t pressed_left() const { return pressed_.size(); }

    int next_key() override {
        if (!pressed_.empty()) return take(pressed_);
        if (at_wait) at_wait();
        if (const Dialog d = dialog_on(pc::screen()); d != Dialog::none) dialogs_.push_back(d);
        if (typed_.empty()) throw pc::ScriptEnded();
        looks_ = 0;
        return take(typed_);
    }
    bool key_waiting() override {
        if (!pressed_.empty()) return true;
        if (!typed_ahead_) return false;
        ++looks_;
        if (!typed_.empty()) return looks_ >= pace_;
        if (looks_ > idle_) throw RunOver();
        return false;
    }
    void tone_on(unsigned /*hertz*/) override {}
    void tone_off() override {}
    void sleep(unsigned /*milliseconds*/) override {}

  private:
    static int take(std::deque<int>& keys) {
        const int code = keys.front();
        keys.pop_front();
        return code;
    }

    pc::Frontend* previous_;
    std::deque<int> typed_;
    std::deque<int> pressed_;
    std::vector<Dialog> dialogs_;
    bool typed_ahead_ = false;
    std::uint64_t pace_ = 0;
    std::uint64_t idle_ = 0;
    std::uint64_t looks_ = 0;  // since the last typed key was read
};

}  // namespace fuzz

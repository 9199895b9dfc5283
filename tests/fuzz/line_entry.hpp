// The edited line input as a person sees it, written apart from the console's own, and a
// watch on a dialog that reads lines: the keys typed while its title is on the screen.
//
// Interface summary:
//   typed_lines(keys, maximum)   the lines the keys give, each ended by Enter: at most
//                                maximum - 1 characters, Backspace and Left erase, other
//                                extended keys (0, scan code) count for nothing
//   DialogKeys(frontend, title)  at_wait() at every wait for a key: open from the wait the
//                                title shows at, closed at the one the main menu is back at
//                                (then the watch starts over); keys() read while open, but for
//                                COMMUNICATION ERROR's key. The title may not stay in view: a
//                                line feed typed into a field is echoed as one and can scroll
//                                the dialog box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen.hpp"
#include "tests/fuzz/fuzz_frontend.hpp"

namespace fuzz {

inline std::vector<std::string> typed_lines(const std::vector<int>& keys, int maximum) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        int code = keys[i];
        if (code == 0) {
            if (++i >= keys.size() || keys[i] != 75) continue;  // Left erases
            code = 8;
        }
        std::string& line = lines.back();
        if (code == 13) {
            lines.emplace_back();
        } else if (code == 8) {
            if (!line.empty()) line.pop_back();
        } else if (static_cast<int>(line.size()) < maximum - 1) {
            line.push_back(static_cast<char>(code));
        }
    }
    lines.pop_back();  // the part after the last Enter is no line yet
    return lines;
}

class DialogKeys {
  public:
    enum class State : std::uint8_t { shut, open, closed };

    DialogKeys(const Frontend& frontend, std::string_view title)
        : frontend_(frontend), title_(title) {}

    // The state at this wait; the key the program reads next is counted while open.
    State at_wait() {
        const pc::Screen& s = pc::screen();
        if (state_ == State::closed) {
            state_ = State::shut;
            keys_.clear();
        }
        if (state_ == State::shut && s.text(21, 8, 40).find(title_) != std::string::npos) {
            state_ = State::open;
        }
        if (state_ != State::open) return state_;
        if (menu_on(s)) {
            state_ = State::closed;
        } else if (dialog_on(s) != Dialog::communication_error && frontend_.next_typed() >= 0) {
            keys_.push_back(frontend_.next_typed());
        }
        return state_;
    }
    const std::vector<int>& keys() const { return keys_; }

  private:
    const Frontend& frontend_;
    std::string title_;
    State state_ = State::shut;
    std::vector<int> keys_;
};

}  // namespace fuzz

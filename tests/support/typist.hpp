// Keys as a person types them, for a program run on the test front end.
//
// Interface summary:
//   Typist(script)   stands in front of the run's script front end while it lives
//   type(keys)       keys typed: each answers the program's next wait for a key (getch) and is
//                    not seen by a look at the keyboard (kbhit) before that wait
//   press(code)      a key pressed at this moment (typically from an instrument's callback
//                    during an exchange): kbhit sees it, and it is read before any typed key
//
// So keys meant for the dialogs and the menu after an action are never taken for keys pressed
// during its exchanges, as they would be if the whole script stood in the queue at once.
#pragma once

#include <deque>
#include <string_view>

#include "platform/console/frontend.hpp"
#include "platform/console/script_frontend.hpp"

namespace harness {

class Typist final : public pc::Frontend {
  public:
    explicit Typist(pc::ScriptFrontend& script) : script_(script), previous_(&pc::frontend()) {
        pc::set_frontend(this);
    }
    ~Typist() override { pc::set_frontend(previous_); }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    void type(std::string_view keys) {
        for (char key : keys) typed_.push_back(static_cast<unsigned char>(key));
    }
    void press(int code) { script_.key(code); }

    int next_key() override {
        if (script_.keys_left() == 0 && !typed_.empty()) {
            script_.key(typed_.front());
            typed_.pop_front();
        }
        return script_.next_key();
    }
    bool key_waiting() override { return script_.key_waiting(); }
    void tone_on(unsigned hertz) override { script_.tone_on(hertz); }
    void tone_off() override { script_.tone_off(); }
    void sleep(unsigned milliseconds) override { script_.sleep(milliseconds); }

  private:
    pc::ScriptFrontend& script_;
    pc::Frontend* previous_;
    std::deque<int> typed_;
};

}  // namespace harness

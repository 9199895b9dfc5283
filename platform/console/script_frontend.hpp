// The test front end: keys from a script, a record of every screen a person would have seen.
//
// Each time the program waits for a key the screen is recorded. Tones are recorded with their
// length instead of being played, and delays take no time. When the script runs out while
// the program waits for a key, ScriptEnded is thrown: the run ends as a test failure, never
// as a hang.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/frontend.hpp"
#include "platform/console/screen.hpp"

namespace pc {

struct ScriptEnded : std::runtime_error {
    ScriptEnded()
        : std::runtime_error("the key script ran out while the program waited for a key") {}
};

struct Tone {
    unsigned hertz;
    unsigned milliseconds;
    friend bool operator==(const Tone&, const Tone&) = default;
};

class ScriptFrontend final : public Frontend {
  public:
    ScriptFrontend();            // becomes the front end in use
    ~ScriptFrontend() override;  // the previous front end comes back

    // Script building.
    ScriptFrontend& keys(std::string_view characters);  // each character one key code
    ScriptFrontend& key(int code);                      // one key code
    ScriptFrontend& extended(int scan_code);            // 0, then the scan code

    // What happened.
    const std::vector<Screen>& screens() const { return screens_; }  // at every key wait
    const Screen& last_screen() const;                               // throws when none
    const std::vector<Tone>& tones() const { return tones_; }
    std::size_t keys_left() const { return script_.size(); }
    // Key waits so far (equals screens().size()).
    std::size_t waits() const { return screens_.size(); }
    // Each reason told (a failure dialog's).
    const std::vector<std::string>& reasons() const { return reasons_; }

    int next_key() override;
    bool key_waiting() override;
    void tone_on(unsigned hertz) override;
    void tone_off() override;
    void sleep(unsigned milliseconds) override;
    void reason(std::string_view text) override;

  private:
    Frontend* previous_;
    std::deque<int> script_;
    std::vector<Screen> screens_;
    std::vector<Tone> tones_;
    std::vector<std::string> reasons_;
    unsigned sounding_ = 0;  // the frequency of the tone now sounding, 0 when silent
    unsigned sounded_ = 0;   // how long it has sounded so far
};

}  // namespace pc

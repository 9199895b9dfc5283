// The test front end: scripted keys, recorded screens and tones, no real time.
#include "platform/console/script_frontend.hpp"

#include <stdexcept>

namespace pc {

ScriptFrontend::ScriptFrontend() : previous_(&frontend()) {
    set_frontend(this);
}

ScriptFrontend::~ScriptFrontend() {
    set_frontend(previous_);
}

ScriptFrontend& ScriptFrontend::keys(std::string_view characters) {
    for (char ch : characters) script_.push_back(static_cast<unsigned char>(ch));
    return *this;
}

ScriptFrontend& ScriptFrontend::key(int code) {
    script_.push_back(code);
    return *this;
}

ScriptFrontend& ScriptFrontend::extended(int scan_code) {
    script_.push_back(0);
    script_.push_back(scan_code);
    return *this;
}

const Screen& ScriptFrontend::last_screen() const {
    if (screens_.empty()) throw std::logic_error("the program never waited for a key");
    return screens_.back();
}

int ScriptFrontend::next_key() {
    screens_.push_back(screen());  // what a person sees while the program waits
    if (script_.empty()) throw ScriptEnded();
    const int code = script_.front();
    script_.pop_front();
    return code;
}

bool ScriptFrontend::key_waiting() {
    return !script_.empty();
}

void ScriptFrontend::tone_on(unsigned hertz) {
    tone_off();  // a new frequency ends the tone before it
    sounding_ = hertz;
    sounded_ = 0;
}

void ScriptFrontend::tone_off() {
    if (sounding_ == 0) return;
    tones_.push_back(Tone{sounding_, sounded_});
    sounding_ = 0;
}

void ScriptFrontend::sleep(unsigned milliseconds) {
    if (sounding_ != 0) sounded_ += milliseconds;
}

void ScriptFrontend::reason(std::string_view text) {
    reasons_.emplace_back(text);
}

}  // namespace pc

/*
 * Sounds a tone by starting the speaker, waiting out the length and then silencing the speaker.
 */
#include "shell/beeps.hpp"

#include "platform/speaker/speaker.hpp"

namespace halvern {

namespace {
void beep(unsigned hertz, unsigned milliseconds) {
    pc::sound(hertz);
    pc::delay(milliseconds);
    pc::nosound();
}
}  // namespace

void error_beep() {
    beep(250, 500);
}
void completion_beep() {
    beep(1000, 100);
}

}  // namespace halvern

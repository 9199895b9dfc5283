// The speaker calls go to the front end in use: the terminal plays them, a test records them.
#include "platform/speaker/speaker.hpp"

#include "platform/console/frontend.hpp"

namespace pc {

void sound(unsigned hertz) {
    frontend().tone_on(hertz);
}
void delay(unsigned milliseconds) {
    frontend().sleep(milliseconds);
}
void nosound() {
    frontend().tone_off();
}

}  // namespace pc

// The PC speaker's two beeps. Each returns only when its tone has ended, so a key typed
// meanwhile stays queued for the wait that follows.
#pragma once

namespace halvern {

void error_beep();       // 250 Hz, 500 ms
void completion_beep();  // 1000 Hz, 100 ms

}  // namespace halvern

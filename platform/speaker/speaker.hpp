// The PC speaker: sound(hz) starts a tone, delay(ms) waits, nosound() stops it.
// On a Linux virtual console the tone is the console's own; elsewhere a terminal bell.
#pragma once

namespace pc {

void sound(unsigned hertz);
void delay(unsigned milliseconds);
void nosound();

}  // namespace pc

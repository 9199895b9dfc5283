/*
 * Plays one tone at a time on the Linux console speaker, or rings the terminal bell where the
 * console refuses; one refusal switches the object to the bell for good.
 */
#include "platform/terminal/speaker_tone.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/terminal/curses.hpp"

namespace pc {
namespace {

constexpr unsigned long timer_hertz = 1193180;  // the PC's timer clock, which KIOCSOUND divides

bool is_virtual_console() {
    char keyboard_type = 0;
    return ::ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboard_type) == 0;
}

bool console_sound(unsigned long divisor) {
    return ::ioctl(STDOUT_FILENO, KIOCSOUND, divisor) == 0;
}

}  // namespace

SpeakerTone::SpeakerTone() : console_speaker_(is_virtual_console()) {}

void SpeakerTone::on(unsigned hertz) {
    if (hertz == 0) {
        off();
        return;
    }
    if (console_speaker_) {
        // 440 Hz gives 2711; from 18 Hz down the quotient passes 0xFFFF and is held there.
        const unsigned long divisor = timer_hertz / hertz;
        if (console_sound(divisor > 0xFFFF ? 0xFFFF : divisor)) {
            sounding_ = true;
            return;
        }
        console_speaker_ = false;  // not allowed here after all: ring the bell instead
    }
    beep();
}

void SpeakerTone::off() {
    // Divisor 0 silences the speaker; a bell needs no stopping.
    if (sounding_) console_sound(0);
    sounding_ = false;
}

}  // namespace pc

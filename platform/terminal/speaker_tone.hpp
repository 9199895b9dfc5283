// The tone of the PC speaker in a real terminal.
//
// On a Linux virtual console the console's own speaker plays it (KIOCSOUND on the tty);
// anywhere else each tone is one terminal bell.
#pragma once

namespace pc {

class SpeakerTone {
  public:
    SpeakerTone();  // after ncurses has started (the bell goes through it)
    void on(unsigned hertz);
    void off();

  private:
    bool console_speaker_ = false;
    bool sounding_ = false;
};

}  // namespace pc

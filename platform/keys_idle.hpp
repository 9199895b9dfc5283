// The let-go while the program waits long for a key: the COM ports are free for other programs
// meanwhile.
//
// Interface summary:
//   keys_idle_after          how long a key wait lasts before the step runs
//   when_keys_idle(step)     a step run once the program has waited keys_idle_after for a key
//                            (the COM ports let go), by the key wait itself; at most once a
//                            wait; nullptr: none
//   KeyWait                  lives while the program waits for a key (getch): the step is due
//                            keys_idle_after from its start until the key comes. Waits that
//                            only look for a key (kbhit) and delays are no key waits.
#pragma once

#include "platform/monotonic_clock.hpp"

namespace pc {

constexpr Nanoseconds keys_idle_after = 2'000'000'000;
void when_keys_idle(void (*step)());

class KeyWait {
  public:
    KeyWait();
    ~KeyWait();
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;
};

}  // namespace pc

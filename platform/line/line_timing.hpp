// The timing of a line that blocks (a tty, a serial server on the network): when a status read
// is answered at once, when what the program wrote leaves, when the line is looked at, when a
// wait blocks and for how long, when the rest of a reply is slept through, and how many status
// reads are answered ahead. The line does the I/O it is told (LineIo) and reads the clock for
// it, so a test drives the whole policy with a fake line and a fake clock.
//
// Interface summary:
//   LineTiming(at)                   the program's first wait begins at `at`
//   status_read(io)                  a status read the register core did not answer itself:
//                                    what it finds, after the steps the timing takes through io
//   shortcut()                       the status reads answered ahead; the register core takes
//                                    them without a call
//   settle()                         before every other access: the reads taken from ahead are
//                                    paid, as they would have been one by one
//   moved(at, character, holding)    a byte went in or out at `at`: the next wait begins;
//                                    `holding`: the byte sent still waits for the line
//   taken(at, waiting)               the program read a fresh byte at `at`, `waiting` behind it
//   sending(at, character)           the program writes a byte at `at`: true when the bytes
//                                    held back must leave first (a byte time since the first)
//   sent(at, character)              a byte was written at `at`: the moment the bytes held back
//                                    are due to leave when it began a run (nullopt: it joins one)
//   delivered(), holding_bytes()     the bytes held back left; whether any are held back
//   settings_changed()               the line's settings change: a reply under way is over
//   expect_reads(reads)              the program's poll limit for the wait it begins
//   expect_reply(bytes, opens, character, pause)
//                                    the program will read at most `bytes` bytes in a row;
//                                    `opens`: the line's opens so far (a line opened again is
//                                    judged anew)
//
// A status read that finds nothing new: answered at once when everything is ready or it is
// the first look after a byte in or out (a program sending a request finds room for its next
// byte); else the bytes held back leave; every reads_per_clock_look reads the line is looked
// at (a pause is told from slow polling); when the bank of real time cannot pay for it the
// wait blocks (wait_scheduler.hpp) or sleeps through a reply's rest (reply_gather.hpp); then
// it is paid, and the reads that cannot find anything new are answered ahead: up to the next
// look at the clock, or, in a wait whose poll limit the program told, every read of it the bank
// has paid for, so that a time-out on a silent line costs two calls and one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/line/line.hpp"
#include "platform/line/line_clock.hpp"
#include "platform/line/reply_gather.hpp"
#include "platform/line/wait_scheduler.hpp"

namespace pc {

// Empty status reads between two looks at the clock, so that a pause is told from slow
// polling to within a few microseconds without a clock read per status read.
constexpr int reads_per_clock_look = 64;

constexpr std::uint8_t all_ready = LSR_DR | LSR_THRE | LSR_TEMT;

// The I/O the timing asks of its line.
class LineIo {
  public:
    struct Woken {
        Nanoseconds at = 0;       // when the block or sleep ended
        bool line_event = false;  // a block: the line reported something (already handled)
        std::size_t waiting = 0;  // a sleep: the bytes received by then
    };

    virtual Nanoseconds now() = 0;
    // Opens the line when closed, and a register access at `at` for the receive rule.
    virtual void reach(Nanoseconds at) = 0;
    // LSR_DR when a byte waits; LSR_THRE and LSR_TEMT when a byte can be written.
    virtual std::uint8_t status() = 0;
    // The bytes held back leave.
    virtual void deliver() = 0;
    // The program is about to wait: its screen is drawn, a pending signal seen to.
    virtual void idle() = 0;
    // Nothing is received and the line is open: the rest of a reply may be slept through.
    virtual bool can_sleep() = 0;
    // Blocks on the line and the keyboard until `until` at most.
    virtual Woken block(Nanoseconds until) = 0;
    // Sleeps until `until` watching only the keyboard, then takes in what came.
    virtual Woken sleep(Nanoseconds until) = 0;

  protected:
    ~LineIo() = default;
};

class LineTiming {
  public:
    explicit LineTiming(Nanoseconds at) : wait_(at) {}

    std::uint8_t status_read(LineIo& io);
    StatusShortcut* shortcut() { return &ahead_; }
    void settle();

    void moved(Nanoseconds at, Nanoseconds character, bool holding) {
        wait_.wait_starts(at, character, holding);
    }
    void taken(Nanoseconds at, std::size_t waiting) { reply_.taken(at, waiting); }
    bool sending(Nanoseconds at, Nanoseconds character);
    std::optional<Nanoseconds> sent(Nanoseconds at, Nanoseconds character);
    void delivered() { held_since_.reset(); }
    bool holding_bytes() const { return held_since_.has_value(); }
    void settings_changed() { reply_.sent(); }

    void expect_reads(std::uint32_t reads) { wait_.expect_reads(reads); }
    void expect_reply(std::uint32_t bytes, int opens, Nanoseconds character, Nanoseconds pause);

    const WaitScheduler& scheduler() const { return wait_; }

  private:
    void deliver(LineIo& io) {
        io.deliver();
        delivered();
    }
    bool clock_look_due() {
        if (++unclocked_reads_ < reads_per_clock_look) return false;
        unclocked_reads_ = 0;
        return true;
    }
    void wait_step(LineIo& io);
    void answer_ahead(std::uint8_t lsr);

    WaitScheduler wait_;
    ReplyGather reply_;
    int reply_opens_ = 0;                    // the line's opens when `reply_` began
    StatusShortcut ahead_;                   // status reads answered ahead
    std::uint32_t answered_ = 0;             // how many were answered ahead
    std::optional<Nanoseconds> held_since_;  // the first byte sent since the bytes last left
    int unclocked_reads_ = 0;                // empty status reads since the last clock look
};

}  // namespace pc

// The timing of a line that blocks (a tty, a serial server on the network), and the whole call
// sequence of its register accesses: when a status read is answered at once, when what the
// program wrote leaves, when the line is looked at, when a wait blocks and for how long, when
// the rest of a reply is slept through, how many status reads are answered ahead, and when a
// register access ends a pause (the receive rule drains the line). The line does the I/O it is
// asked for (LineIo) and is the only one to read the clock, so a test drives this very
// sequence with a fake line and a fake clock.
//
// Interface summary:
//   LineTiming(io)                   the program's first wait begins now
//   status_read(io)                  a status read the register core did not answer itself:
//                                    what it finds, after the steps the timing takes through io
//   shortcut()                       the status reads answered ahead; the register core takes
//                                    them without a call
//   settle()                         before every other access: the reads taken from ahead are
//                                    paid, as they would have been one by one
//   receive(io), transmit(io, byte)  the receive buffer and transmit holding registers; a
//                                    byte in or out begins the next wait; the bytes written
//                                    are held back until the program waits, or a byte time
//                                    after the first of them (io.deliver_at)
//   configure(io, params), set_modem_lines(io, dtr, rts)
//                                    the line's settings and modem lines; what was written
//                                    leaves first, and new settings end a reply under way
//   deliver_held(io)                 the bytes held back leave, if any are
//   holding_bytes()                  whether any are held back
//   let_go(io)                       they leave, then the line is let go until the next use
//   expect_status_reads(reads)       the program's poll limit for the wait it begins
//   expect_reply(io, bytes)          the program will read at most `bytes` bytes in a row; a
//                                    line opened again since the last reply is judged anew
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
        std::size_t waiting = 0;  // the bytes received by then (a block: 0 where not known)
    };
    struct Taken {
        std::uint8_t byte = 0;
        bool fresh = false;       // not the last byte again
        std::size_t waiting = 0;  // the bytes received behind it
    };

    // The clock: the only one the line reads.
    virtual Nanoseconds now() = 0;
    // Opens the line when closed: the moment of the access, later than `at` when it waited for
    // a connection.
    virtual Nanoseconds reach(Nanoseconds at) = 0;
    // The line settings the program set last.
    virtual const std::optional<LineParams>& params() const = 0;
    // How often the line was opened.
    virtual int opens() const = 0;
    // LSR_DR when a byte waits; LSR_THRE and LSR_TEMT when a byte can be written.
    virtual std::uint8_t status() = 0;
    // An access after a pause: what the line still holds is fetched, and all received but the
    // newest byte is dropped (the 8250's receive rule, receive_buffer.hpp).
    virtual void drain(Nanoseconds at) = 0;
    // The next received byte (fetched when none waits), or the last one again.
    virtual Taken take(Nanoseconds at) = 0;
    virtual void send(std::uint8_t byte, Nanoseconds at) = 0;
    // The bytes held back leave.
    virtual void deliver() = 0;
    // deliver_held is to run at `at` even when no wait is under way then.
    virtual void deliver_at(Nanoseconds at) = 0;
    virtual void configure(const LineParams& params, Nanoseconds at) = 0;
    virtual void set_modem_lines(bool dtr, bool rts, Nanoseconds at) = 0;
    // The line is let go (closed) until the next use.
    virtual void let_go() = 0;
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
    explicit LineTiming(LineIo& io) : wait_(io.now()) {}

    std::uint8_t status_read(LineIo& io);
    StatusShortcut* shortcut() { return &ahead_; }
    void settle();

    std::uint8_t receive(LineIo& io);
    void transmit(LineIo& io, std::uint8_t byte);
    void configure(LineIo& io, const LineParams& params);
    void set_modem_lines(LineIo& io, bool dtr, bool rts);
    void deliver_held(LineIo& io) {
        if (held_since_) deliver(io);
    }
    bool holding_bytes() const { return held_since_.has_value(); }
    void let_go(LineIo& io) {
        settle();
        deliver(io);
        io.let_go();
    }

    void expect_status_reads(std::uint32_t reads) {
        settle();
        wait_.expect_status_reads(reads);
    }
    void expect_reply(LineIo& io, std::uint32_t bytes);

    const WaitScheduler& scheduler() const { return wait_; }

  private:
    void deliver(LineIo& io) {
        io.deliver();
        held_since_.reset();
    }
    bool clock_look_due() {
        if (++unclocked_reads_ < reads_per_clock_look) return false;
        unclocked_reads_ = 0;
        return true;
    }
    Nanoseconds reach(LineIo& io);
    void access(LineIo& io, Nanoseconds at);
    void wait_step(LineIo& io);
    void gather_rest(LineIo& io, const LineIo::Woken& first);
    // A byte of the reply taken; the last one waiting credits the wait for the next with the
    // time since it came.
    void took(Nanoseconds at, std::size_t waiting) {
        reply_.taken(at, waiting);
        if (waiting == 0) wait_.credit(reply_.credit(at));
    }
    void answer_ahead(std::uint8_t lsr);

    WaitScheduler wait_;
    ReplyGather reply_;
    int reply_opens_ = 0;                     // the line's opens when `reply_` began
    StatusShortcut ahead_;                    // status reads answered ahead
    std::uint32_t answered_ = 0;              // how many were answered ahead
    std::optional<Nanoseconds> held_since_;   // the first byte sent since the bytes last left
    std::optional<Nanoseconds> last_access_;  // the program's last register access, or wait
    int unclocked_reads_ = 0;                 // empty status reads since the last clock look
};

}  // namespace pc

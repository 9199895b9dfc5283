// What the real line (real_line.hpp) drives behind a COM port: a far end reached through one
// descriptor, a tty (tty_far_end.hpp) or a serial server on the network
// (platform/network/network_link.hpp). The real line keeps the 8250's timing and receive rule;
// the far end only opens, carries bytes and says what poll() should watch. Every call that can
// find the far end gone is handed the moment: a far end reads no clock.
//
// Interface summary:
//   ensure_open(at)              opens (connects) when closed, without waiting; true when open;
//                                called at the program's first byte in or out, never for
//                                register writes alone
//   connecting()                 a connection under way that the program's access waits for (a
//                                network far end, bounded by it): the far end's time, not the
//                                instrument's
//   is_open(), opens()           whether it is open now, and how often it was opened
//   descriptor(), poll_events()  what to poll while a wait blocks (-1: nothing to poll yet)
//   line_event(revents, into, at)  what poll() reported: what waits is read, what is held goes
//                                out, a hang-up or error is the far end gone (broke)
//   params()                     the line settings the program set last
//   configure(params, at), set_modem_lines(dtr, rts, at)
//                                kept for every later open, applied now when open
//   pull(into, at)               one read (read_chunk bytes at most) of whatever waits; the
//                                number of bytes read (0: none)
//   holding()                    a byte sent waits for the far end to take it (THRE clear)
//   send(byte, at)               the transmit holding register written; lost when closed
//   let_go(at)                   the program waits for a key: what it wrote goes out, then the
//                                far end is closed (the tty, its locks, the connection) until
//                                the next use
//   deliver(at)                  the program has stopped writing for now (it blocks, polls on
//                                or reads), or a byte time has passed since the first byte of
//                                a run, or the line settings change: what it wrote goes on its
//                                way (a far end that gathers a request's bytes sends them now)
//
// Shared by the far ends: read_chunk; watch_events(sending), what poll() watches on an open far
// end; Reopening, the rule for opening again: at the next use after an error or a drop, and
// after a failed try no sooner than the far end's interval.
#pragma once

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/line/character_time.hpp"
#include "platform/line/line.hpp"
#include "platform/line/receive_buffer.hpp"

namespace pc {

constexpr std::size_t read_chunk = 4096;  // bytes taken from the far end in one read

// What poll() watches on an open far end: what comes in, and room for what waits to go out.
constexpr short watch_events(bool sending) {
    return static_cast<short>(POLLIN | (sending ? POLLOUT : 0));
}

// When a closed far end is opened again: at once, unless a try failed less than `interval` ago
// (a program at work asks at every status loop, and each try costs an open or a connect).
class Reopening {
  public:
    explicit constexpr Reopening(Nanoseconds interval) : interval_(interval) {}
    bool may_try(Nanoseconds at) const { return !failed_at_ || at - *failed_at_ >= interval_; }
    void failed(Nanoseconds at) { failed_at_ = at; }
    void opened() { failed_at_.reset(); }

  private:
    Nanoseconds interval_;
    std::optional<Nanoseconds> failed_at_;
};

class FarEnd {
  public:
    virtual ~FarEnd() = default;
    virtual bool ensure_open(Nanoseconds at) = 0;
    virtual bool connecting() const { return false; }
    virtual bool is_open() const = 0;
    virtual int opens() const = 0;
    virtual int descriptor() const = 0;
    virtual short poll_events() const = 0;
    void line_event(short revents, ReceiveBuffer& into, Nanoseconds at) {
        if (!is_open()) return;  // a connect under way: ensure_open finishes it
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) pull(into, at);
        if ((revents & POLLOUT) != 0) deliver(at);
        if (is_open() && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) broke(at);
    }
    virtual const std::optional<LineParams>& params() const = 0;
    virtual void configure(const LineParams& params, Nanoseconds at) = 0;
    virtual void set_modem_lines(bool dtr, bool rts, Nanoseconds at) = 0;
    virtual std::size_t pull(ReceiveBuffer& into, Nanoseconds at) = 0;
    virtual bool holding() const = 0;
    virtual void send(std::uint8_t byte, Nanoseconds at) = 0;
    virtual void deliver(Nanoseconds /*at*/) {}
    virtual void let_go(Nanoseconds at) = 0;

  protected:
    // poll() reported a hang-up or an error on the open far end: it is gone until the next use.
    virtual void broke(Nanoseconds at) = 0;
};

}  // namespace pc

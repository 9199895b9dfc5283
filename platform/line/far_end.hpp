// What the real line (real_line.hpp) drives behind a COM port: a far end reached through one
// descriptor, a tty (tty_line.hpp) or a serial server on the network
// (platform/network/network_link.hpp). The real line keeps the 8250's timing and receive rule;
// the far end only opens, carries bytes and says what poll() should watch.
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
//   line_event(revents, into)    what poll() reported
//   params()                     the line settings the program set last
//   configure(params, at), set_modem_lines(dtr, rts, at)
//                                kept for every later open, applied now when open
//   pull(into)                   one read of whatever waits; the number of bytes read (0: none)
//   holding()                    a byte sent waits for the far end to take it (THRE clear)
//   send(byte)                   the transmit holding register written; lost when closed
//   let_go()                     the program waits for a key: what it wrote goes out, then the
//                                far end is closed (the tty, its locks, the connection) until
//                                the next use
//   deliver()                    the program has stopped writing for now (it blocks, polls on
//                                or reads), or a byte time has passed since the first byte of
//                                a run, or the line settings change: what it wrote goes on its
//                                way (a far end that gathers a request's bytes sends them now)
#pragma once

#include <cstdint>
#include <optional>

#include "platform/line/character_time.hpp"
#include "platform/line/line.hpp"
#include "platform/line/receive_buffer.hpp"

namespace pc {

class FarEnd {
  public:
    virtual ~FarEnd() = default;
    virtual bool ensure_open(Nanoseconds at) = 0;
    virtual bool connecting() const { return false; }
    virtual bool is_open() const = 0;
    virtual int opens() const = 0;
    virtual int descriptor() const = 0;
    virtual short poll_events() const = 0;
    virtual void line_event(short revents, ReceiveBuffer& into) = 0;
    virtual const std::optional<LineParams>& params() const = 0;
    virtual void configure(const LineParams& params, Nanoseconds at) = 0;
    virtual void set_modem_lines(bool dtr, bool rts, Nanoseconds at) = 0;
    virtual std::size_t pull(ReceiveBuffer& into) = 0;
    virtual bool holding() const = 0;
    virtual void send(std::uint8_t byte) = 0;
    virtual void deliver() {}
    virtual void let_go() = 0;
};

}  // namespace pc

// The life of one tty behind a COM port: opened at the first byte in or out, let go while the
// program waits for a key and closed after an error, opened again at the next use, its
// settings applied again at every open.
//
// Interface summary:
//   TtyFarEnd(path, name, com)     nothing is opened yet; name ("COM1") leads the reason when the
//                                device cannot be opened, com numbers the trace's lines
//   ensure_open(at)              opens the device raw when it is closed, unless it is the
//                                system console (system_console.hpp) or another program's
//                                lock file names it (uucp_lock.hpp); a failed open is tried
//                                again 100 ms later at the earliest; the reason goes to stderr
//                                at exit (set_port_trouble) as it stands then: a later failure
//                                replaces it, an open that works withdraws it
//   configure(params, at), set_modem_lines(dtr, rts, at)
//                                kept for every later open, applied now when open (they open
//                                nothing); the modem lines first thing after each open
//   pull(into, at)               one read of whatever the tty holds; the number of bytes
//   send(byte, at)               the transmit holding register; bytes written back to back are
//                                held back (a command buffer's worth at most) until deliver
//   deliver(at)                  the bytes held back to the tty in one write; what it does not
//                                take (EAGAIN) waits as in the holding register: THRE clear;
//                                a byte written meanwhile waits too, and once a command
//                                buffer's worth waits it replaces the last one
//   line_event(revents, into, at)  what poll() reported on the descriptor
//   close_line()                 after an error: the bytes held back are lost
//   let_go(at)                   the bytes held back to the tty, then closed, its locks gone;
//                                the trace tells it, as it tells each open
//
// The device is held for exclusive use while open (tty_open, and our own UUCP lock file); one
// that another program holds cannot be opened ("in use by another program", with its PID where
// its lock file tells it) and is left exactly as it is.
// An unplugged adapter shows as EIO on a read or as POLLHUP; modem-line ioctls failing with
// ENOTTY (a pseudo-terminal) are not line errors (tty_set_modem_lines). Low-latency mode is
// asked of the serial driver where it has it (USB adapters), and a 16550's receive trigger set
// to one byte (RxTrigger); both are put back as they were when the device is closed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/failure.hpp"
#include "platform/line/character_time.hpp"
#include "platform/line/far_end.hpp"
#include "platform/line/line.hpp"
#include "platform/line/receive_buffer.hpp"
#include "platform/line/rx_trigger.hpp"
#include "platform/line/uucp_lock.hpp"

namespace pc {

class TtyFarEnd final : public FarEnd {
  public:
    TtyFarEnd(std::string path, std::string name, int com = 0);
    ~TtyFarEnd() override;
    TtyFarEnd(const TtyFarEnd&) = delete;
    TtyFarEnd& operator=(const TtyFarEnd&) = delete;

    const std::string& path() const { return path_; }
    int descriptor() const override { return fd_; }
    short poll_events() const override;
    bool is_open() const override { return fd_ >= 0; }
    int opens() const override { return opens_; }
    const std::optional<LineParams>& params() const override { return params_; }
    bool holding() const override { return refused_; }

    bool ensure_open(Nanoseconds at) override;
    void configure(const LineParams& params, Nanoseconds at) override;
    void set_modem_lines(bool dtr, bool rts, Nanoseconds at) override;
    std::size_t pull(ReceiveBuffer& into, Nanoseconds at) override;
    void send(std::uint8_t byte, Nanoseconds at) override;
    void deliver(Nanoseconds at) override;
    void let_go(Nanoseconds at) override;
    void close_line();

  private:
    void broke(Nanoseconds /*at*/) override { close_line(); }
    void deliver_held();
    Result<void> claim();

    static constexpr Nanoseconds open_retry =
        100'000'000;  // a failed open is tried again after this

    std::string path_;
    std::string name_;
    std::string source_;  // "COM1 (/dev/ttyS0)": what the reason at exit is about
    int com_ = 0;
    UucpLock lock_;
    int fd_ = -1;
    int opens_ = 0;
    std::optional<LineParams> params_;  // applied at every (re)open
    std::optional<std::pair<bool, bool>> modem_;
    Reopening reopening_{open_retry};
    std::array<std::uint8_t, 32> held_{};  // bytes written that did not leave yet
    std::size_t held_count_ = 0;
    bool refused_ = false;      // the tty took no more of them (EAGAIN)
    bool low_latency_ = false;  // asked for at the open: ended at the close
    RxTrigger rx_trigger_;
};

}  // namespace pc

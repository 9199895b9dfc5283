// The real line: a tty (built-in port, USB adapter, pseudo-terminal) driven through termios.
//
// Interface summary:
//   DeviceBackend(path, name)  nothing is opened yet; the device is opened raw at first use
//                              (tty_line.hpp); name ("COM1") leads the reason when it cannot be
//                              opened
//   DeviceBackend(far_end)     the same rules on another far end: a serial server on the
//                              network (platform/network/network_link.hpp)
//   configure, set_modem_lines, line_status, receive, transmit   as LineBackend
//   is_open(), opens()         whether the device is open now, and how often it was opened
//   let_go()                   the program waits for a key: the bytes held back leave, then the
//                              device is closed (the connection ended) until the next use
//
// Behaviour:
// - Opened at the first byte the program sends or reads (register writes alone open nothing:
//   the settings are kept and applied at every open); let go while the program waits for a
//   key (let_go, from the COM table); after an error (an unplugged adapter: EIO, POLLHUP) it is
//   closed and opened again at the next use, so reconnecting the cable needs no restart.
// - The device is held for exclusive use while open (a flock, the tty's exclusive mode and a
//   UUCP lock file); one that another program holds cannot be opened ("in use by another
//   program", its PID where its lock file tells) and is left exactly as it is; nor can the
//   system console.
// - A device that cannot be opened behaves like a port with no instrument; the reason is kept
//   for stderr at exit as it stands then (none once the device opens).
// - No system call per status read; when the program must wait, it blocks in poll() on the
//   line and the keyboard together. The status reads up to the next look at the clock or the
//   next block are answered ahead (status_shortcut): the register core answers them itself.
// - Bytes written back to back are held back until the program waits (its first status read
//   after them that is no first look), a byte time after the first of them (from the key wait
//   of a program that has stopped using the port meanwhile), or a change of the line
//   settings, and leave in one write; the line keeps its pace. None is left behind at exit. While
//   the tty takes no more (EAGAIN) they wait as in the holding register and THRE stays clear.
// - A reply the program said it will read (expect_received_bytes) is taken in together once its
//   first byte is in: the wait sleeps until all but its last byte can be in (reply_gather.hpp),
//   so a reply costs a few wake-ups, not one a byte.
//
// Made of four pieces, one file each: the tty's life (tty_line.hpp), the 8250's one-byte
// receive rule that every line backend keeps (receive_buffer.hpp), the wait scheduler
// (wait_scheduler.hpp, blocking through line_wait.hpp) and the reply's gathering
// (reply_gather.hpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/far_end.hpp"
#include "platform/line/line.hpp"

namespace pc {

class DeviceBackend final : public LineBackend {
  public:
    explicit DeviceBackend(std::string path, std::string name = {});
    explicit DeviceBackend(std::unique_ptr<FarEnd> far_end);
    ~DeviceBackend() override;
    DeviceBackend(const DeviceBackend&) = delete;
    DeviceBackend& operator=(const DeviceBackend&) = delete;

    bool is_open() const;
    int opens() const;
    void let_go();

    void configure(const LineParams& params) override;
    void set_modem_lines(bool dtr, bool rts) override;
    std::uint8_t line_status() override;
    std::uint8_t receive() override;
    void transmit(std::uint8_t byte) override;
    bool line_up() const override { return is_open(); }
    std::uint64_t bytes_taken() const override;
    void expect_status_reads(std::uint32_t reads) override;
    void expect_received_bytes(std::uint32_t bytes) override;
    StatusShortcut* status_shortcut() override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The device path of COMn: $HALVERN_COMn, else /dev/ttyS(n-1).
std::string com_device_path(int com);
// COMn as its reasons name it: "COM1 (/dev/ttyUSB0)", "COM1 (rfc2217://shack:2001)".
std::string com_port_label(int com);

}  // namespace pc

// Every call the real line makes to a tty, in one place.
//
// Interface summary:
//   tty_open(path, modem)             opens the device for exclusive use (flock LOCK_EX and
//                                     TIOCEXCL), drives DTR and RTS as `modem` says (when
//                                     given) before anything else, and makes it raw: O_RDWR |
//                                     O_NOCTTY | O_NONBLOCK, cfmakeraw, no flow control
//                                     (CRTSCTS, IXON, IXOFF, IXANY off, whoever set them),
//                                     CLOCAL | CREAD, VMIN = VTIME = 0; the descriptor, or the
//                                     failure (ENOTTY: not a tty, EBUSY: another program holds
//                                     it)
//   tty_apply(fd, params)             speed, data bits, parity and stop bits, applied at once
//   tty_set(tio, params)              the same as an edit of a termios state
//   tty_params(tio)                   the same read back from a termios state (what a
//                                     pseudo-terminal's other side set)
//   tty_set_modem_lines(fd, dtr, rts) drives DTR and RTS; fails only on an error of the line
//   tty_ask_low_latency(fd)           ASYNC_LOW_LATENCY where the driver has it; true when
//                                     this set it (it was off)
//   tty_end_low_latency(fd)           the flag off again, as it was before
//   tty_speed(bps)                    the termios speed nearest to bps
//   tty_speed_bps(speed)              bits per second of a termios speed, 0 for B0 and for
//                                     a speed it does not know
//   tty_close(fd)                     ends the exclusive use and closes
//
// Each settings change is made as a next state (tcgetattr, edit, tcsetattr TCSANOW).
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/failure.hpp"
#include "platform/line/line.hpp"

namespace pc {

Result<int> tty_open(const char* path, const std::optional<std::pair<bool, bool>>& modem);
Result<void> tty_apply(int fd, const LineParams& params);
void tty_set(termios& tio, const LineParams& params);
LineParams tty_params(const termios& tio);
Result<void> tty_set_modem_lines(int fd, bool dtr, bool rts);
bool tty_ask_low_latency(int fd);
void tty_end_low_latency(int fd);
speed_t tty_speed(std::uint32_t bps);
std::uint32_t tty_speed_bps(speed_t speed);
void tty_close(int fd);

}  // namespace pc

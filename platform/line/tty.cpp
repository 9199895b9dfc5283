#include "platform/line/tty.hpp"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/line/line_wait.hpp"

namespace pc {
namespace {

struct Speed {
    std::uint32_t bps;
    speed_t code;
};

// Every speed termios names up to 460,800 (beyond the 8250's 115,200, for the far end that
// reads a speed another program set); B0, a hang-up, is none of them.
constexpr std::array<Speed, 19> speeds = {{
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
}};

// A signal that comes while a driver changes the line (one that sleeps in the call may answer
// EINTR) interrupts the call, not the change: it is made again. Each of these calls sets a
// state, so making it twice changes nothing more.
template <typename Call>
int uninterrupted(Call call) {
    int result = 0;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

Result<void> set_attributes(int fd, const termios& tio) {
    if (uninterrupted([&] { return ::tcsetattr(fd, TCSANOW, &tio); }) != 0) {
        return errno_failure();
    }
    return {};
}

int serial_info(int fd, unsigned long request, serial_struct& serial) {
    return uninterrupted([&] { return ::ioctl(fd, request, &serial); });
}

// The character format in termios' flags, both ways: what the program sets, and what the
// other side of a pseudo-terminal reads of it.
struct DataBits {
    int bits;
    tcflag_t flag;
};
constexpr std::array<DataBits, 4> data_bits{{{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}}};

struct Parity {
    char parity;
    tcflag_t flags;
};
constexpr tcflag_t parity_mask = PARENB | PARODD | CMSPAR;
constexpr std::array<Parity, 5> parities{{
    {'N', 0},
    {'O', PARENB | PARODD},
    {'E', PARENB},
    {'M', PARENB | CMSPAR | PARODD},  // stick parity: PARODD means mark
    {'S', PARENB | CMSPAR},
}};

tcflag_t size_flag(int bits) {
    for (const DataBits& d : data_bits) {
        if (d.bits == bits) return d.flag;
    }
    return CS8;
}

tcflag_t parity_flags(char parity) {
    for (const Parity& p : parities) {
        if (p.parity == parity) return p.flags;
    }
    return 0;
}

int bits_of(tcflag_t cflag) {
    for (const DataBits& d : data_bits) {
        if (d.flag == (cflag & CSIZE)) return d.bits;
    }
    return 8;
}

// Without PARENB the other two flags mean nothing.
char parity_of(tcflag_t cflag) {
    if ((cflag & PARENB) == 0) return 'N';
    for (const Parity& p : parities) {
        if (p.flags == (cflag & parity_mask)) return p.parity;
    }
    return 'N';
}

// Modem lines up (TIOCMBIS) or down (TIOCMBIC) together. ENOTTY and EINVAL come from
// pseudo-terminals and drivers without modem lines: the line itself is fine.
Result<void> change_lines(int fd, unsigned long request, int bits) {
    if (bits == 0 || uninterrupted([&] { return ::ioctl(fd, request, &bits); }) == 0) return {};
    if (errno == ENOTTY || errno == EINVAL) return {};
    return errno_failure();
}

// Serial programs on Linux agree on two marks of a line in use: an advisory lock on the device
// and the tty's exclusive mode, which refuses further opens (root's excepted). A line another
// program holds is left exactly as it is: no settings, no flush.
bool take_exclusive(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    ::ioctl(fd, TIOCEXCL);  // fails on what is no tty, which the settings below tell
    return true;
}

// A line taken and then found unusable is let go, its exclusive mode with it.
Failure given_up(int fd, Failure failure) {
    tty_close(fd);
    return failure;
}

}  // namespace

Result<int> tty_open(const char* path, const std::optional<std::pair<bool, bool>>& modem) {
    // O_CLOEXEC: nothing started from the program may keep the line (and its lock). An open
    // that a signal interrupts (it waited for a tty that another program is closing) is not made
    // again at once: the signal has its safe point first, and the next use opens again.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno_failure();  // EBUSY: another program holds it in exclusive mode
    if (!take_exclusive(fd)) {
        ::close(fd);  // not tty_close: the exclusive mode is the other program's
        return errno_failure(EBUSY);
    }
    // The open raised DTR and RTS: the program's own setting follows at once, so that an
    // instrument that listens to them sees as short a pulse as can be.
    if (modem) {
        if (auto set = tty_set_modem_lines(fd, modem->first, modem->second); !set) {
            return given_up(fd, set.failure());
        }
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return given_up(fd, errno_failure());
    ::cfmakeraw(&tio);
    // The 8250 had no handshake of its own: flow control another program left (cfmakeraw
    // keeps CRTSCTS, IXOFF and IXANY) would hold the requests back on a three-wire cable.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag |= CLOCAL | CREAD;  // no carrier needed; the receiver on
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (auto set = set_attributes(fd, tio); !set) return given_up(fd, set.failure());
    // Whatever the line collected before we opened it belongs to nobody's exchange.
    ::tcflush(fd, TCIFLUSH);
    return fd;
}

Result<void> tty_apply(int fd, const LineParams& params) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return errno_failure();
    tty_set(tio, params);
    return set_attributes(fd, tio);
}

void tty_set(termios& tio, const LineParams& params) {
    if (params.bits_per_second != 0) {  // divisor 0 programs no speed; B0 would hang up
        ::cfsetispeed(&tio, tty_speed(params.bits_per_second));
        ::cfsetospeed(&tio, tty_speed(params.bits_per_second));
    }
    tio.c_cflag &= ~(CSIZE | parity_mask | CSTOPB);
    tio.c_cflag |= size_flag(params.data_bits) | parity_flags(params.parity);
    if (params.stop_bits == 2) tio.c_cflag |= CSTOPB;
}

LineParams tty_params(const termios& tio) {
    return {tty_speed_bps(::cfgetospeed(&tio)), bits_of(tio.c_cflag), parity_of(tio.c_cflag),
            (tio.c_cflag & CSTOPB) != 0 ? 2 : 1};
}

// Those that go down go in one call, so that neither outlasts the other.
Result<void> tty_set_modem_lines(int fd, bool dtr, bool rts) {
    const int up = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    const int down = (TIOCM_DTR | TIOCM_RTS) & ~up;
    if (auto lowered = change_lines(fd, TIOCMBIC, down); !lowered) return lowered;
    return change_lines(fd, TIOCMBIS, up);
}

// USB adapters otherwise hold received bytes for up to 16 ms; not every driver has the flag.
// An FTDI adapter keeps it (its latency timer at 1) after the close, hence the end below.
bool tty_ask_low_latency(int fd) {
    serial_struct serial{};
    if (serial_info(fd, TIOCGSERIAL, serial) != 0) return false;
    if ((serial.flags & ASYNC_LOW_LATENCY) != 0) return false;
    serial.flags |= ASYNC_LOW_LATENCY;
    return serial_info(fd, TIOCSSERIAL, serial) == 0;
}

void tty_end_low_latency(int fd) {
    serial_struct serial{};
    if (serial_info(fd, TIOCGSERIAL, serial) != 0) return;
    serial.flags &= ~ASYNC_LOW_LATENCY;
    serial_info(fd, TIOCSSERIAL, serial);
}

speed_t tty_speed(std::uint32_t bps) {
    Speed best = speeds.front();
    for (const Speed& s : speeds) {
        const auto distance = [bps](std::uint32_t v) { return v > bps ? v - bps : bps - v; };
        if (distance(s.bps) < distance(best.bps)) best = s;
    }
    return best.code;
}

std::uint32_t tty_speed_bps(speed_t speed) {
    for (const Speed& s : speeds) {
        if (s.code == speed) return s.bps;
    }
    return 0;
}

// The exclusive mode outlives the descriptor where another holds the tty open too (the
// simulator keeps its pseudo-terminal's slave open), so it is ended first; the lock goes with
// the descriptor.
void tty_close(int fd) {
    if (fd < 0) return;
    forget_line(fd);
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

}  // namespace pc

#include "platform/uart/device_backend.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <utility>

#include "platform/console/frontend.hpp"
#include "platform/session.hpp"
#include "platform/uart/tty.hpp"

namespace pc {
namespace {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds read_cost = static_cast<Nanoseconds>(status_read_nanoseconds);
// A wait blocks in slices of 1 ms; a silence lengthens them to 4 ms, and a long silence to a
// 32nd of the time waited so far, since every wake-up costs CPU (20 to 30 us on a virtual
// machine) and a byte or key ends a slice at once anyway. A slice may outlast the program's
// poll limit; so a time-out ends at most a 32nd late, or 4 ms.
constexpr Nanoseconds first_slice = 1'000'000;
constexpr Nanoseconds short_slice_limit = 4'000'000;
constexpr Nanoseconds slice_share_of_wait = 32;
constexpr Nanoseconds longest_slice = 100'000'000;
constexpr Nanoseconds max_sent_ahead = 32;  // bytes: a whole command buffer
// Empty status reads between two looks at the clock, so that a pause is seen to within a few
// microseconds of polling without a clock read per status read.
constexpr int reads_per_clock_look = 64;
constexpr Nanoseconds open_retry = 100'000'000;  // a failed open is tried again after this
constexpr std::uint32_t fallback_bps = 9600;     // before the program sets a speed
constexpr std::size_t read_chunk = 4096;
constexpr int max_drain_chunks = 64;  // a line that never pauses still ends the drain
constexpr Nanoseconds shortest_pause = 10'000'000;
constexpr std::uint8_t all_ready = LSR_DR | LSR_THRE | LSR_TEMT;

Nanoseconds now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanoseconds{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// What a person can do about it, where that is known.
std::string open_failure(int error) {
    if (error == EACCES) return "Permission denied — is the user in the dialout group?";
    if (error == ENOTTY) return "not a serial device";
    if (error == EBUSY) return "in use by another program";
    return std::strerror(error);
}

}  // namespace

struct DeviceBackend::State {
    std::string path;
    std::string name;
    int fd = -1;
    int opens = 0;
    std::optional<LineParams> params;  // applied at every (re)open
    std::optional<std::pair<bool, bool>> modem;
    std::optional<Nanoseconds> failed_at;  // last failed open
    std::deque<std::uint8_t> received;
    std::uint8_t last = 0;
    std::uint64_t taken = 0;              // bytes handed to the program
    std::optional<std::uint8_t> holding;  // a byte the tty did not take yet
    Nanoseconds bank = 0;                 // real time that empty status reads may still spend
    Nanoseconds slice = first_slice;
    Nanoseconds wait_start = 0;  // the program's last byte in or out: its wait began then
    Nanoseconds wire_free = 0;   // when the bytes sent so far will have left on a real line
    int unclocked_reads = 0;
    bool answered = false;  // a byte was read or written since the last status read
    std::optional<Nanoseconds> last_access;

    ~State() { close_line(); }

    std::uint8_t status() const {
        return static_cast<std::uint8_t>((received.empty() ? 0 : LSR_DR) |
                                         (holding ? 0 : LSR_THRE | LSR_TEMT));
    }

    // One character on the wire: start, data, parity and stop bits at the line's speed.
    Nanoseconds byte_time() const {
        const std::uint32_t bps =
            params && params->bits_per_second != 0 ? params->bits_per_second : fallback_bps;
        const int bits =
            params ? 1 + params->data_bits + (params->parity == 'N' ? 0 : 1) + params->stop_bits
                   : 10;
        return bits * Nanoseconds{1'000'000'000} / bps;
    }

    // Two byte times of ten bits each: a longer gap between register accesses is a pause. But
    // never less than a scheduler's time slice or so: a program that the host merely preempted
    // while it polled has not paused, and must not lose the bytes of the reply under way.
    Nanoseconds pause_limit() const {
        const std::uint32_t bps =
            params && params->bits_per_second != 0 ? params->bits_per_second : fallback_bps;
        return std::max(2 * 10 * Nanoseconds{1'000'000'000} / bps, shortest_pause);
    }

    bool ensure_open(Nanoseconds at);
    void close_line();
    std::size_t pull();
    void push_holding();
    void access(Nanoseconds at);
    void wait_step();
    bool block(Nanoseconds start);
    void next_wait(Nanoseconds at);
    void line_event(short revents);
};

bool DeviceBackend::State::ensure_open(Nanoseconds at) {
    if (fd >= 0) return true;
    if (failed_at && at - *failed_at < open_retry) return false;
    fd = tty_open(path.c_str());
    if (fd < 0) {
        const std::string reason = open_failure(errno);
        failed_at = at;
        report_at_exit((name.empty() ? path : name + " (" + path + ")") + ": " + reason);
        return false;
    }
    failed_at.reset();
    ++opens;
    tty_ask_low_latency(fd);
    if (params && !tty_apply(fd, *params)) {
        close_line();
        return false;
    }
    if (modem && !tty_set_modem_lines(fd, modem->first, modem->second)) {
        close_line();
        return false;
    }
    return true;
}

// After an error the device is opened again at the next use; what was received stays readable.
void DeviceBackend::State::close_line() {
    tty_close(fd);
    fd = -1;
    holding.reset();
}

// One read of whatever the tty holds; the number of bytes taken.
std::size_t DeviceBackend::State::pull() {
    if (fd < 0) return 0;
    std::uint8_t chunk[read_chunk];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
        received.insert(received.end(), chunk, chunk + n);
        return static_cast<std::size_t>(n);
    }
    // An empty tty answers 0, not EAGAIN (VMIN and VTIME are 0), so 0 is no error: a far end
    // that is gone shows as EIO here or as POLLHUP in the wait.
    if (n < 0 && errno != EAGAIN && errno != EINTR) close_line();
    return 0;
}

void DeviceBackend::State::push_holding() {
    if (fd < 0 || !holding) return;
    if (::write(fd, &*holding, 1) == 1) {
        holding.reset();
    } else if (errno != EAGAIN && errno != EINTR) {
        close_line();
    }
}

// A register access. After a pause the chip would hold only the newest byte that came in.
void DeviceBackend::State::access(Nanoseconds at) {
    if (last_access && at - *last_access > pause_limit()) {
        for (int chunks = 0; chunks < max_drain_chunks && pull() > 0; ++chunks) {
        }
        if (received.size() > 1) received.erase(received.begin(), received.end() - 1);
    }
    last_access = at;
}

void DeviceBackend::State::wait_step() {
    const Nanoseconds start = now();
    ensure_open(start);
    access(start);
    if (status() == all_ready) return;
    frontend().work();
    safe_point();
    const std::uint8_t before = status();
    const bool line_moved = block(start);
    const Nanoseconds end = now();
    last_access = end;
    if (line_moved && (status() & ~before) != 0) {
        // What the program waits for has come: the time blocked was this wait's, so none of it
        // is left for the status reads of the next one (they would spin through it at once).
        bank = std::min(bank, Nanoseconds{0});
        slice = first_slice;
        return;
    }
    bank += end - start;
    const Nanoseconds share = (end - wait_start) / slice_share_of_wait;
    slice = std::min({2 * slice, std::max(short_slice_limit, share), longest_slice});
}

// A byte went in or out: the program's next wait starts. A reply cannot be in before the bytes
// sent so far have left and one byte more has come, nor the next byte of a reply sooner than a
// byte time after the last; so the first slice lasts until then and a little longer, instead
// of waking on the way (an echo, in as its byte leaves, ends the slice early). The byte more is
// counted as 4 ms at most, so that at a low rate a time-out still ends at most 4 ms late.
void DeviceBackend::State::next_wait(Nanoseconds at) {
    const Nanoseconds one_more = std::min(byte_time(), short_slice_limit);
    const Nanoseconds earliest = std::max(wire_free, at) + one_more;
    slice = holding ? first_slice : std::max(first_slice, earliest - at + first_slice / 2);
    wait_start = at;
    answered = true;
}

// Up to the end of this slice on the line and the keyboard. A line event ends the wait at once
// (true); so do keys, once handed to the front end, since a program may be looking for one
// between its status reads.
bool DeviceBackend::State::block(Nanoseconds start) {
    int keys = frontend().key_descriptor();
    for (;;) {
        const Nanoseconds left = start + slice - now();
        if (left <= 0) return false;
        pollfd fds[2];
        nfds_t count = 0;
        if (fd >= 0) {
            fds[count++] = {fd, static_cast<short>(POLLIN | (holding ? POLLOUT : 0)), 0};
        }
        if (keys >= 0) fds[count++] = {keys, POLLIN, 0};
        const timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                               static_cast<long>(left % 1'000'000'000)};
        const int ready = ::ppoll(fds, count, &timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR) safe_point();
            return false;
        }
        if (ready == 0) return false;
        const bool keyed = keys >= 0 && fds[count - 1].revents != 0;
        if (keyed) frontend().keys_ready();
        if (fd >= 0 && fds[0].revents != 0) {
            line_event(fds[0].revents);
            return true;
        }
        if (keyed) return false;
    }
}

void DeviceBackend::State::line_event(short revents) {
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) pull();
    if ((revents & POLLOUT) != 0) push_holding();
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) close_line();
}

DeviceBackend::DeviceBackend(std::string path, std::string name)
    : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
    state_->name = std::move(name);
    state_->wait_start = now();
}

DeviceBackend::~DeviceBackend() = default;

const std::string& DeviceBackend::path() const {
    return state_->path;
}
bool DeviceBackend::is_open() const {
    return state_->fd >= 0;
}
int DeviceBackend::opens() const {
    return state_->opens;
}

void DeviceBackend::configure(const LineParams& params) {
    State& s = *state_;
    s.params = params;
    const Nanoseconds at = now();
    const bool was_open = s.fd >= 0;
    if (s.ensure_open(at) && was_open && !tty_apply(s.fd, params)) s.close_line();
    s.access(at);
}

void DeviceBackend::set_modem_lines(bool dtr, bool rts) {
    State& s = *state_;
    s.modem = {dtr, rts};
    const Nanoseconds at = now();
    const bool was_open = s.fd >= 0;
    if (s.ensure_open(at) && was_open && !tty_set_modem_lines(s.fd, dtr, rts)) s.close_line();
    s.access(at);
}

// The cheap path: a status read that finds nothing new costs no system call.
std::uint8_t DeviceBackend::line_status() {
    State& s = *state_;
    std::uint8_t lsr = s.status();
    if (lsr == all_ready) return lsr;
    // The first look after a byte went in or out never blocks: a program sending a request
    // finds room for its next byte at once. Its time is paid with the next wait.
    if (std::exchange(s.answered, false)) {
        s.bank -= read_cost;
        return lsr;
    }
    if (++s.unclocked_reads == reads_per_clock_look) {
        s.unclocked_reads = 0;
        s.access(now());
        lsr = s.status();
        if (lsr == all_ready) return lsr;
    }
    if (s.bank < read_cost) {
        s.wait_step();
        lsr = s.status();
        if (lsr == all_ready) return lsr;
    }
    s.bank -= read_cost;  // into debt when the wait ended early; the next wait pays it back
    return lsr;
}

std::uint8_t DeviceBackend::receive() {
    State& s = *state_;
    const Nanoseconds at = now();
    s.ensure_open(at);
    s.access(at);
    s.next_wait(at);
    if (s.received.empty()) s.pull();
    if (!s.received.empty()) {
        s.last = s.received.front();
        s.received.pop_front();
        ++s.taken;
    }
    return s.last;
}

std::uint64_t DeviceBackend::bytes_taken() const {
    return state_->taken;
}

void DeviceBackend::transmit(std::uint8_t byte) {
    State& s = *state_;
    const Nanoseconds at = now();
    const bool open = s.ensure_open(at);
    s.access(at);
    // No more than a command buffer's bytes ahead: a tty that takes bytes faster than the line
    // (a pseudo-terminal nobody reads) says nothing about when they leave.
    const Nanoseconds bt = s.byte_time();
    s.wire_free = std::min(std::max(s.wire_free, at) + bt, at + max_sent_ahead * bt);
    if (open) {  // else no instrument is there: the byte is lost
        s.push_holding();
        s.holding = byte;  // a byte written while the holding register is full replaces it
        s.push_holding();
    }
    s.next_wait(at);
}

std::string com_device_path(int com) {
    const std::string variable = "HALVERN_COM" + std::to_string(com);
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/ttyS" + std::to_string(com - 1);
}

}  // namespace pc

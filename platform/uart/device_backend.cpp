/*
 * Presents a tty as the PC's serial port registers: status reads, received bytes and transmitted
 * bytes go through one shared State. Each register access first lets the receive buffer catch up
 * with the tty, then answers from memory. A program that polls the status in a loop is made to
 * block on the line now and then, so the wait scheduler must hear of each send and receive.
 */
#include "platform/uart/device_backend.hpp"

#include <poll.h>

#include <cstdlib>
#include <utility>

#include "platform/console/frontend.hpp"
#include "platform/session.hpp"
#include "platform/uart/line_wait.hpp"
#include "platform/uart/receive_buffer.hpp"
#include "platform/uart/tty_line.hpp"
#include "platform/uart/wait_scheduler.hpp"

namespace pc {
namespace {

constexpr int max_drain_chunks = 64;  // a line that never pauses still ends the drain
constexpr std::uint8_t all_ready = LSR_DR | LSR_THRE | LSR_TEMT;

}  // namespace

struct DeviceBackend::State {
    State(std::string path, std::string name)
        : tty(std::move(path), std::move(name)), wait(monotonic_now()) {}

    TtyLine tty;
    ReceiveBuffer received;
    WaitScheduler wait;

    std::uint8_t status() const {
        // Both transmitter bits move together: a held byte clears THRE and TEMT, an empty holding
        // register sets both.
        return static_cast<std::uint8_t>((received.ready() ? LSR_DR : 0) |
                                         (tty.holding() ? 0 : LSR_THRE | LSR_TEMT));
    }

    void access(Nanoseconds at) {
        // The callback pulls until a pull brings nothing, or 64 pulls are done.
        received.access(at, pause_limit(tty.params()), [this] {
            for (int chunks = 0; chunks < max_drain_chunks && tty.pull(received) > 0; ++chunks) {
            }
        });
    }

    void wait_step();
};

// One blocking turn of a status loop. Screen work and pending signals come before the block, since
// the loop itself may reach neither.
void DeviceBackend::State::wait_step() {
    const Nanoseconds start = monotonic_now();
    tty.ensure_open(start);
    access(start);
    if (status() == all_ready) return;
    frontend().work();
    safe_point();
    // Taken just before blocking, so that only bits that rise during the block count as news: THRE
    // before and THRE with DR after is news, an unchanged status is not.
    const std::uint8_t before = status();
    // POLLOUT is asked for only while a byte is held; an idle line is nearly always writable and
    // would end the wait at once.
    const short events = static_cast<short>(POLLIN | (tty.holding() ? POLLOUT : 0));
    const short revents = block_on_line(tty.descriptor(), events, wait.slice_end(start));
    if (revents != 0) tty.line_event(revents, received);
    const Nanoseconds end = monotonic_now();
    received.touch(end);
    wait.blocked(start, end, revents != 0 && (status() & ~before) != 0);
}

DeviceBackend::DeviceBackend(std::string path, std::string name)
    : state_(std::make_unique<State>(std::move(path), std::move(name))) {}

DeviceBackend::~DeviceBackend() = default;

const std::string& DeviceBackend::path() const {
    return state_->tty.path();
}
bool DeviceBackend::is_open() const {
    return state_->tty.is_open();
}
int DeviceBackend::opens() const {
    return state_->tty.opens();
}

void DeviceBackend::configure(const LineParams& params) {
    const Nanoseconds at = monotonic_now();
    state_->tty.configure(params, at);
    state_->access(at);
}

void DeviceBackend::set_modem_lines(bool dtr, bool rts) {
    const Nanoseconds at = monotonic_now();
    state_->tty.set_modem_lines(dtr, rts, at);
    state_->access(at);
}

// The cheap path: a status read that finds nothing new costs no system call.
std::uint8_t DeviceBackend::line_status() {
    State& s = *state_;
    std::uint8_t lsr = s.status();
    // With a byte ready and the transmitter empty there is nothing to wait for, so neither the
    // clock nor the scheduler is troubled.
    if (lsr == all_ready || s.wait.first_look()) return lsr;
    if (s.received.clock_look_due()) {
        s.access(monotonic_now());
        lsr = s.status();
        if (lsr == all_ready) return lsr;
    }
    if (s.wait.must_block()) {
        s.wait_step();
        lsr = s.status();
        if (lsr == all_ready) return lsr;
    }
    s.wait.pay();
    return lsr;
}

std::uint8_t DeviceBackend::receive() {
    State& s = *state_;
    const Nanoseconds at = monotonic_now();
    s.tty.ensure_open(at);
    s.access(at);
    s.wait.wait_starts(at, character_time(s.tty.params()), s.tty.holding());
    // A read with nothing buffered tries the tty once more before taking.
    if (!s.received.ready()) s.tty.pull(s.received);
    return s.received.take();
}

std::uint64_t DeviceBackend::bytes_taken() const {
    return state_->received.taken();
}

void DeviceBackend::transmit(std::uint8_t byte) {
    State& s = *state_;
    const Nanoseconds at = monotonic_now();
    const bool open = s.tty.ensure_open(at);
    s.access(at);
    s.wait.sent(at, character_time(s.tty.params()));
    if (open) {  // else no instrument is there: the byte is lost
        // The first push tries to move an earlier byte out before the new one takes its place; the
        // second tries to send the new one at once.
        s.tty.push_holding();
        s.tty.hold(byte);  // a byte written while the holding register is full replaces it
        s.tty.push_holding();
    }
    // Comes after the pushes, so that holding() tells whether the new byte is still waiting.
    s.wait.wait_starts(at, character_time(s.tty.params()), s.tty.holding());
}

std::string com_device_path(int com) {
    const std::string variable = "HALVERN_COM" + std::to_string(com);
    // COM1 reads HALVERN_COM1 and falls back to /dev/ttyS0; an empty variable counts as unset.
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/ttyS" + std::to_string(com - 1);
}

}  // namespace pc

#include "platform/line/device_backend.hpp"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/console/frontend.hpp"
#include "platform/line/line_wait.hpp"
#include "platform/line/receive_buffer.hpp"
#include "platform/line/reply_gather.hpp"
#include "platform/line/tty_line.hpp"
#include "platform/line/wait_scheduler.hpp"
#include "platform/session.hpp"

namespace pc {
namespace {

constexpr int max_drain_chunks = 64;  // a line that never pauses still ends the drain
constexpr std::uint8_t all_ready = LSR_DR | LSR_THRE | LSR_TEMT;

}  // namespace

struct DeviceBackend::State {
    explicit State(std::unique_ptr<FarEnd> far_end)
        : owned(std::move(far_end)), line(*owned), wait(monotonic_now()) {}

    std::unique_ptr<FarEnd> owned;
    FarEnd& line;  // a tty, or a serial server on the network
    ReceiveBuffer received;
    WaitScheduler wait;
    ReplyGather reply;
    int reply_opens = 0;         // the far end's opens when `reply` began
    StatusShortcut ahead;        // status reads answered ahead (the register core takes them)
    std::uint32_t answered = 0;  // how many were answered ahead
    std::optional<Nanoseconds> held_since;  // the first byte sent since the last deliver

    // The ports holding bytes, linked through next_held: a program that stops using its port
    // before it waits (a key ends the exchange) still sends them a byte time after the first,
    // from its key wait or pause (run_when_due), and at the latest when it ends.
    static State* held_ports;
    State* next_held = nullptr;
    bool listed = false;

    ~State() {
        deliver();
        for (State** p = &held_ports; *p != nullptr; p = &(*p)->next_held) {
            if (*p == this) {
                *p = next_held;
                break;
            }
        }
    }

    void deliver() {
        line.deliver();
        held_since.reset();
    }

    void hold(Nanoseconds at, Nanoseconds character) {
        held_since = at;
        if (!listed) {
            next_held = std::exchange(held_ports, this);
            listed = true;
        }
        run_when_due(deliver_held, at + character);
    }
    static void deliver_held() {
        for (State* s = std::exchange(held_ports, nullptr); s != nullptr;) {
            State* next = std::exchange(s->next_held, nullptr);
            s->listed = false;
            if (s->held_since) s->deliver();
            s = next;
        }
    }

    // The status reads taken from `ahead` since: paid now, as they would have been one by one.
    void settle() {
        const std::uint32_t used = answered - ahead.reads;
        ahead.reads = answered = 0;
        wait.pay(used);
        received.count_reads(used);
    }
    // Until the next look at the clock or the next block nothing can change: the reads up to
    // there are answered ahead.
    void answer_ahead(std::uint8_t lsr) {
        answered = std::min(received.reads_to_clock_look(), wait.reads_paid_for());
        ahead = {answered, lsr};
    }

    std::uint8_t status() const {
        return static_cast<std::uint8_t>((received.ready() ? LSR_DR : 0) |
                                         (line.holding() ? 0 : LSR_THRE | LSR_TEMT));
    }

    void access(Nanoseconds at) {
        received.access(
            at, [this] { return pause_limit(line.params()); },
            [this] {
                for (int chunks = 0; chunks < max_drain_chunks && line.pull(received) > 0;
                     ++chunks) {
                }
            });
    }

    void wait_step();
    void gather_reply(Nanoseconds start, Nanoseconds until);
};

DeviceBackend::State* DeviceBackend::State::held_ports = nullptr;

void DeviceBackend::State::wait_step() {
    const Nanoseconds start = monotonic_now();
    line.ensure_open(start);
    access(start);
    if (status() == all_ready) return;
    frontend().work();
    safe_point();
    deliver();
    if (!received.ready() && line.is_open()) {
        if (const auto until = reply.hold_until(start, wait.until_limit())) {
            gather_reply(start, *until);
            return;
        }
    }
    const std::uint8_t before = status();
    const short revents =
        block_on_line(line.descriptor(), line.poll_events(), wait.slice_end(start));
    if (revents != 0) line.line_event(revents, received);
    const Nanoseconds end = monotonic_now();
    received.touch(end);
    wait.blocked(start, end, revents != 0 && (status() & ~before) != 0);
}

// The rest of a reply under way is slept through, the keyboard watched, and taken in at once.
void DeviceBackend::State::gather_reply(Nanoseconds start, Nanoseconds until) {
    block_on_keys(until);
    line.pull(received);
    const Nanoseconds end = monotonic_now();
    received.touch(end);
    reply.held(end, received.size());
    wait.blocked(start, end, received.ready());
}

DeviceBackend::DeviceBackend(std::string path, std::string name)
    : DeviceBackend(std::make_unique<TtyLine>(std::move(path), std::move(name))) {}

DeviceBackend::DeviceBackend(std::unique_ptr<FarEnd> far_end)
    : state_(std::make_unique<State>(std::move(far_end))) {}

DeviceBackend::~DeviceBackend() = default;

bool DeviceBackend::is_open() const {
    return state_->line.is_open();
}
int DeviceBackend::opens() const {
    return state_->line.opens();
}

void DeviceBackend::let_go() {
    state_->settle();
    state_->deliver();
    state_->line.let_go();
}

void DeviceBackend::configure(const LineParams& params) {
    const Nanoseconds at = monotonic_now();
    state_->settle();
    state_->deliver();
    state_->reply.sent();  // the reply under way was at the old settings
    state_->line.configure(params, at);
    state_->access(at);
}

void DeviceBackend::set_modem_lines(bool dtr, bool rts) {
    const Nanoseconds at = monotonic_now();
    state_->settle();
    state_->deliver();
    state_->line.set_modem_lines(dtr, rts, at);
    state_->access(at);
}

// A status read that finds nothing new costs no system call, and those up to the next look at
// the clock or the next block are answered ahead, so that they cost no call either.
std::uint8_t DeviceBackend::line_status() {
    State& s = *state_;
    s.settle();
    std::uint8_t lsr = s.status();
    if (lsr == all_ready || s.wait.first_look()) return lsr;
    if (s.held_since) {
        s.deliver();  // the program waits: what it wrote leaves now
        lsr = s.status();
    }
    if (s.received.clock_look_due()) {
        s.deliver();  // 64 reads without a write: the program waits for something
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
    s.answer_ahead(lsr);
    return lsr;
}

void DeviceBackend::expect_status_reads(std::uint32_t reads) {
    state_->settle();
    state_->wait.expect_reads(reads);
}

// A line opened again (an adapter plugged back, a server reconnected) may be another kind of
// line: whether it is paced is seen anew.
void DeviceBackend::expect_received_bytes(std::uint32_t bytes) {
    State& s = *state_;
    s.settle();
    if (s.line.opens() != s.reply_opens) {
        s.reply = ReplyGather{};
        s.reply_opens = s.line.opens();
    }
    s.reply.expect(bytes, character_time(s.line.params()), pause_limit(s.line.params()));
}

StatusShortcut* DeviceBackend::status_shortcut() {
    return &state_->ahead;
}

std::uint8_t DeviceBackend::receive() {
    State& s = *state_;
    s.settle();
    const Nanoseconds at = monotonic_now();
    s.line.ensure_open(at);
    s.access(at);
    s.wait.wait_starts(at, character_time(s.line.params()), s.line.holding());
    s.deliver();
    if (!s.received.ready()) s.line.pull(s.received);
    const bool fresh = s.received.ready();  // not the last byte again
    const std::uint8_t byte = s.received.take();
    if (fresh) s.reply.taken(at, s.received.size());
    return byte;
}

std::uint64_t DeviceBackend::bytes_taken() const {
    return state_->received.taken();
}

void DeviceBackend::transmit(std::uint8_t byte) {
    State& s = *state_;
    s.settle();
    const Nanoseconds at = monotonic_now();
    s.line.ensure_open(at);
    s.access(at);
    const Nanoseconds character = character_time(s.line.params());
    s.wait.sent(at, character);
    s.reply.sent();
    if (s.held_since && at - *s.held_since >= character) s.deliver();
    s.line.send(byte);
    if (!s.held_since) s.hold(at, character);
    s.wait.wait_starts(at, character, s.line.holding());
}

std::string com_device_path(int com) {
    const std::string variable = "HALVERN_COM" + std::to_string(com);
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/ttyS" + std::to_string(com - 1);
}

std::string com_port_label(int com) {
    return port_label("COM" + std::to_string(com), com_device_path(com));
}

}  // namespace pc

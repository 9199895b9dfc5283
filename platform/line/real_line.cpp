#include "platform/line/real_line.hpp"

#include <optional>
#include <utility>

#include "platform/console/frontend.hpp"
#include "platform/due_steps.hpp"
#include "platform/line/line_timing.hpp"
#include "platform/line/line_wait.hpp"
#include "platform/line/receive_buffer.hpp"
#include "platform/line/tty_far_end.hpp"
#include "platform/signals.hpp"

namespace pc {
namespace {

constexpr int max_drain_chunks = 64;  // a line that never pauses still ends the drain
// While a connection is waited for, the far end is looked at this often at least (a name
// lookup has no descriptor to wake on).
constexpr Nanoseconds connection_look = 10'000'000;

}  // namespace

struct RealLine::State final : LineIo {
    State(std::unique_ptr<FarEnd> far_end, void (*step)())
        : owned(std::move(far_end)), line(*owned), timing(*this), deliver_step(step) {}
    ~State() { line.deliver(now()); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Must stay declared above line: members are initialized in declaration order, and line binds
    // to *owned.
    std::unique_ptr<FarEnd> owned;
    FarEnd& line;  // a tty, or a serial server on the network
    ReceiveBuffer received;
    LineTiming timing;
    void (*deliver_step)();

    Nanoseconds now() override { return monotonic_now(); }
    Nanoseconds reach(Nanoseconds at) override {
        line.ensure_open(at);
        return line.connecting() ? await_connection(at) : at;
    }
    // A connection made for the program's use is the network's time, not the instrument's:
    // the access waits for it (the far end bounds the wait), so that the program's time-outs
    // begin once it is made. A key typed meanwhile ends the wait, so that Esc acts where the
    // program looks for it (its next access waits on); a signal is seen to at once.
    Nanoseconds await_connection(Nanoseconds at) {
        const bool key_before = frontend().key_waiting();
        while (line.connecting() && (key_before || !frontend().key_waiting())) {
            idle();  // the screen as it is now, "Downloading" and the like
            const short revents =
                block_on_line(line.descriptor(), line.poll_events(), at + connection_look);
            at = now();
            if (revents != 0) line.line_event(revents, received, at);
            line.ensure_open(at);
        }
        return at;
    }
    const std::optional<LineParams>& params() const override { return line.params(); }
    int opens() const override { return line.opens(); }
    std::uint8_t status() override {
        return static_cast<std::uint8_t>((received.ready() ? LSR_DR : 0) |
                                         (line.holding() ? 0 : LSR_THRE | LSR_TEMT));
    }
    void drain(Nanoseconds at) override {
        for (int chunks = 0; chunks < max_drain_chunks && line.pull(received, at) > 0; ++chunks) {
        }
        received.keep_newest();
    }
    Taken take(Nanoseconds at) override {
        if (!received.ready()) line.pull(received, at);
        const bool fresh = received.ready();
        const std::uint8_t byte = received.take();
        return {.byte = byte, .fresh = fresh, .waiting = received.size()};
    }
    void send(std::uint8_t byte, Nanoseconds at) override { line.send(byte, at); }
    void deliver() override { line.deliver(now()); }
    void deliver_at(Nanoseconds at) override {
        if (deliver_step != nullptr) run_when_due(deliver_step, at);
    }
    void configure(const LineParams& params, Nanoseconds at) override {
        line.configure(params, at);
    }
    void set_modem_lines(bool dtr, bool rts, Nanoseconds at) override {
        line.set_modem_lines(dtr, rts, at);
    }
    void let_go() override { line.let_go(now()); }
    void idle() override {
        frontend().work();
        safe_point();
    }
    bool can_sleep() override { return !received.ready() && line.is_open(); }
    Woken block(Nanoseconds until) override {
        const short revents = block_on_line(line.descriptor(), line.poll_events(), until);
        const Nanoseconds end = now();
        if (revents != 0) line.line_event(revents, received, end);
        return {.at = end, .line_event = revents != 0, .waiting = received.size()};
    }
    Woken sleep(Nanoseconds until) override {
        block_on_keys(until);
        const Nanoseconds end = now();
        line.pull(received, end);
        return {.at = end, .waiting = received.size()};
    }
};

RealLine::RealLine(std::string path, std::string name, void (*deliver_step)())
    : RealLine(std::make_unique<TtyFarEnd>(std::move(path), std::move(name)), deliver_step) {}

RealLine::RealLine(std::unique_ptr<FarEnd> far_end, void (*deliver_step)())
    : state_(std::make_unique<State>(std::move(far_end), deliver_step)) {}

RealLine::~RealLine() = default;

bool RealLine::is_open() const {
    return state_->line.is_open();
}
int RealLine::opens() const {
    return state_->line.opens();
}

void RealLine::deliver_held() {
    state_->timing.deliver_held(*state_);
}

void RealLine::let_go() {
    state_->timing.let_go(*state_);
}

void RealLine::configure(const LineParams& params) {
    state_->timing.configure(*state_, params);
}

void RealLine::set_modem_lines(bool dtr, bool rts) {
    state_->timing.set_modem_lines(*state_, dtr, rts);
}

std::uint8_t RealLine::line_status() {
    return state_->timing.status_read(*state_);
}

void RealLine::expect_status_reads(std::uint32_t reads) {
    state_->timing.expect_status_reads(reads);
}

void RealLine::expect_received_bytes(std::uint32_t bytes) {
    state_->timing.expect_reply(*state_, bytes);
}

StatusShortcut* RealLine::status_shortcut() {
    return state_->timing.shortcut();
}

std::uint8_t RealLine::receive() {
    return state_->timing.receive(*state_);
}

std::uint64_t RealLine::bytes_taken() const {
    return state_->received.taken();
}

void RealLine::transmit(std::uint8_t byte) {
    state_->timing.transmit(*state_, byte);
}

}  // namespace pc

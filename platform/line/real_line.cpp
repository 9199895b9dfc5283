#include "platform/line/real_line.hpp"

#include <utility>

#include "platform/console/frontend.hpp"
#include "platform/line/line_timing.hpp"
#include "platform/line/line_wait.hpp"
#include "platform/line/receive_buffer.hpp"
#include "platform/line/tty_far_end.hpp"
#include "platform/session.hpp"

namespace pc {
namespace {

constexpr int max_drain_chunks = 64;  // a line that never pauses still ends the drain
// While a connection is waited for, the far end is looked at this often at least (a name
// lookup has no descriptor to wake on).
constexpr Nanoseconds connection_look = 10'000'000;

}  // namespace

struct RealLine::State final : LineIo {
    State(std::unique_ptr<FarEnd> far_end, void (*step)())
        : owned(std::move(far_end)), line(*owned), timing(monotonic_now()), deliver_step(step) {}
    ~State() { deliver(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::unique_ptr<FarEnd> owned;
    FarEnd& line;  // a tty, or a serial server on the network
    ReceiveBuffer received;
    LineTiming timing;
    void (*deliver_step)();

    Nanoseconds character() const { return character_time(line.params()); }

    Nanoseconds now() override { return monotonic_now(); }
    void reach(Nanoseconds at) override { access(open_at(at)); }
    // Opens the far end when closed; the moment of the access, later than `at` when it waited
    // for a connection.
    Nanoseconds open_at(Nanoseconds at) {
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
            at = monotonic_now();
            if (revents != 0) line.line_event(revents, received, at);
            line.ensure_open(at);
        }
        return at;
    }
    std::uint8_t status() override {
        return static_cast<std::uint8_t>((received.ready() ? LSR_DR : 0) |
                                         (line.holding() ? 0 : LSR_THRE | LSR_TEMT));
    }
    void deliver() override {
        line.deliver(now());
        timing.delivered();
    }
    void idle() override {
        frontend().work();
        safe_point();
    }
    bool can_sleep() override { return !received.ready() && line.is_open(); }
    Woken block(Nanoseconds until) override {
        const short revents = block_on_line(line.descriptor(), line.poll_events(), until);
        const Nanoseconds end = monotonic_now();
        if (revents != 0) line.line_event(revents, received, end);
        received.touch(end);
        return {.at = end, .line_event = revents != 0};
    }
    Woken sleep(Nanoseconds until) override {
        block_on_keys(until);
        const Nanoseconds end = monotonic_now();
        line.pull(received, end);
        received.touch(end);
        return {.at = end, .waiting = received.size()};
    }

    // After a pause, what the far end still holds is fetched, so that the receive rule keeps
    // the newest byte of it.
    void access(Nanoseconds at) {
        received.access(
            at, [this] { return pause_limit(line.params()); },
            [this, at] {
                for (int chunks = 0; chunks < max_drain_chunks && line.pull(received, at) > 0;
                     ++chunks) {
                }
            });
    }
    // Before an access that changes the line: the reads answered ahead are paid, what the
    // program wrote leaves.
    void before_change() {
        timing.settle();
        deliver();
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
    if (state_->timing.holding_bytes()) state_->deliver();
}

void RealLine::let_go() {
    state_->before_change();
    state_->line.let_go(state_->now());
}

void RealLine::configure(const LineParams& params) {
    State& s = *state_;
    const Nanoseconds at = monotonic_now();
    s.before_change();
    s.timing.settings_changed();  // a reply under way was at the old settings
    s.line.configure(params, at);
    s.access(at);
}

void RealLine::set_modem_lines(bool dtr, bool rts) {
    State& s = *state_;
    const Nanoseconds at = monotonic_now();
    s.before_change();
    s.line.set_modem_lines(dtr, rts, at);
    s.access(at);
}

std::uint8_t RealLine::line_status() {
    return state_->timing.status_read(*state_);
}

void RealLine::expect_status_reads(std::uint32_t reads) {
    state_->timing.settle();
    state_->timing.expect_reads(reads);
}

void RealLine::expect_received_bytes(std::uint32_t bytes) {
    State& s = *state_;
    s.timing.expect_reply(bytes, s.line.opens(), s.character(), pause_limit(s.line.params()));
}

StatusShortcut* RealLine::status_shortcut() {
    return state_->timing.shortcut();
}

std::uint8_t RealLine::receive() {
    State& s = *state_;
    s.timing.settle();
    const Nanoseconds at = s.open_at(monotonic_now());
    s.access(at);
    s.timing.moved(at, s.character(), s.line.holding());
    s.deliver();
    if (!s.received.ready()) s.line.pull(s.received, at);
    const bool fresh = s.received.ready();  // not the last byte again
    const std::uint8_t byte = s.received.take();
    if (fresh) s.timing.taken(at, s.received.size());
    return byte;
}

std::uint64_t RealLine::bytes_taken() const {
    return state_->received.taken();
}

void RealLine::transmit(std::uint8_t byte) {
    State& s = *state_;
    s.timing.settle();
    const Nanoseconds at = s.open_at(monotonic_now());
    s.access(at);
    const Nanoseconds character = s.character();
    if (s.timing.sending(at, character)) s.deliver();
    s.line.send(byte, at);
    if (const auto due = s.timing.sent(at, character); due && s.deliver_step != nullptr) {
        run_when_due(s.deliver_step, *due);
    }
    s.timing.moved(at, character, s.line.holding());
}

}  // namespace pc

/*
 * Carries bytes between a pseudo-terminal and a simulated instrument, holding each one back until
 * its time has come. read_line() queues the tool's bytes in inbound_, deliver_due() hands them to
 * the instrument, whose answers come through ToLine into outbound_, and write_due() sends them.
 * run() drives all of this from one loop, so the queues need no lock. A failed read or write, a
 * signal or the instrument itself can end in unplug(), so code that runs after such a step checks
 * pty_.is_open() again.
 */
#include "instruments/sim/server.hpp"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/failure.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/poll_wait.hpp"

namespace sim {
namespace {

// How often the line settings are looked at while no bytes come (they are looked at whenever
// bytes come, too).
constexpr Nanos line_check_interval = 100 * nanos_per_ms;

std::string line_text(const pc::LineParams& p) {
    return "line " + std::to_string(p.bits_per_second) + " " + std::to_string(p.data_bits) +
           p.parity + std::to_string(p.stop_bits);
}

}  // namespace

// The instrument's bytes for the tool, each given its time on the cable. With an echoing
// instrument the first byte of an answer is the echo, unless the line dropped it (then the drop
// count has grown by the time the reply's first byte comes).
struct Server::ToLine final : instruments::Output {
    ToLine(Server& s, Nanos e)
        : server(s),
          event(e),
          echo_first(s.config_.faults.echoes),
          dropped(s.instrument_.counts().dropped) {}
    void send(std::uint8_t byte, std::uint32_t delay_reads) override {
        // The exchange clears echo_first on the first byte whether or not it proves to be an echo,
        // so later bytes take the departure path. The drop count was saved before the instrument
        // received the byte; if it has grown since, even the first byte is timed as part of the
        // reply.
        const bool echo =
            std::exchange(echo_first, false) && server.instrument_.counts().dropped == dropped;
        Nanos due =
            echo ? server.schedule_.echo(event) : server.schedule_.departure(event, delay_reads);
        Nanos latency = Nanos{server.config_.latency_ms} * nanos_per_ms;
        server.outbound_.push_back({byte, released(due, latency, server.epoch_)});
    }
    Server& server;
    Nanos event;
    bool echo_first;
    std::uint64_t dropped;
};

// Keeps references, so the instrument, the configuration and the log must outlive the server.
Server::Server(instruments::FaultyInstrument& instrument, const Config& config, WireLog& log)
    : instrument_(instrument), config_(config), log_(log) {}

int Server::run() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&signals, s);
    // Blocked signals stay pending for signalfd instead of taking their default action, which
    // would end the process before the link is removed.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    int signal_fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);     // stdout may be a pipe nobody reads any more
    prctl(PR_SET_TIMERSLACK, 1000UL);  // wake within 1 us of a byte's time, not 50 us
    int status = plug() ? 0 : 1;
    while (status == 0 && !stopping_) {
        // One time serves the whole pass. Delivery comes before writing, so an answer that is
        // already due leaves in the same pass.
        Nanos t = now();
        deliver_due(t);
        write_due(t);
        if (pty_.is_open() && t >= next_check_) check_line();
        if (!pty_.is_open() && replug_at_ && t >= *replug_at_ && !plug()) status = 1;
        if (status == 0) wait(signal_fd);
    }
    pty_.close();
    remove_link(config_.link);
    ::close(signal_fd);
    return status;
}

bool Server::plug() {
    auto plugged = pty_.open();
    if (plugged && !config_.link.empty()) plugged = point_link(config_.link, pty_.path());
    if (!plugged) {
        std::fprintf(stderr, "halvern-sim: %s\n", plugged.failure().text.c_str());
        pty_.close();
        return false;
    }
    // Nothing from the previous line may leak into the new one: neither queued bytes, nor its
    // timing, nor a blocked write. With params_ empty, the check_line() below reports the settings
    // even if they equal the old ones.
    schedule_.clear();
    inbound_.clear();
    outbound_.clear();
    write_blocked_ = false;
    replug_at_.reset();
    params_.reset();  // the instrument hears the new line's settings
    instrument_.replug();
    log_.note("plugged " + pty_.path());
    check_line();
    // Printed last, so whoever waits for the path finds the link in place. The flush matters when
    // stdout is a pipe, where the line would otherwise sit in the buffer.
    std::printf("%s\n", pty_.path().c_str());
    std::fflush(stdout);
    return true;
}

void Server::unplug(const char* why) {
    // Makes a second call harmless: in deliver_due() the last write_due() may already have
    // unplugged a failed line.
    if (!pty_.is_open()) return;
    instrument_.unplug();
    pty_.close();
    remove_link(config_.link);
    inbound_.clear();
    outbound_.clear();
    log_.note(std::string("unplugged: ") + why);
    if (config_.replug_after_ms)
        replug_at_ = now() + Nanos{*config_.replug_after_ms} * nanos_per_ms;
}

void Server::check_line() {
    next_check_ = now() + line_check_interval;
    pc::LineParams params = pty_.params();
    if (params_ && *params_ == params) return;
    params_ = params;
    schedule_.set_byte_time(config_.pace ? byte_time(params) : 0);
    log_.note(line_text(params));
    instrument_.line_changed(params);
}

void Server::read_line(Nanos at) {
    std::array<std::uint8_t, 4096> buffer;
    ssize_t n = ::read(pty_.master(), buffer.data(), buffer.size());
    if (n < 0 && pc::errno_failure().momentary()) return;
    if (n <= 0) {  // not while the simulator holds the slave itself; never spin on it
        unplug("the line failed");
        return;
    }
    // The tool may have changed the rate since the last periodic look; the new byte time must be
    // set before these bytes get their arrival times.
    check_line();
    log_.bytes("in", {buffer.data(), static_cast<std::size_t>(n)});
    for (ssize_t i = 0; i < n; ++i) inbound_.push_back({buffer[i], schedule_.arrival(at)});
}

void Server::deliver_due(Nanos at) {
    while (!inbound_.empty() && inbound_.front().at <= at) {
        Timed next = inbound_.front();
        inbound_.pop_front();
        ToLine out{*this, next.at};
        instrument_.receive(next.byte, out);
        if (instrument_.unplugged()) {
            write_due(at);  // what answered the bytes before still goes out
            unplug("--unplug-after");
            return;
        }
    }
}

void Server::write_due(Nanos at) {
    if (!pty_.is_open() || write_blocked_) return;
    std::vector<std::uint8_t> burst;
    for (const Timed& t : outbound_) {
        if (t.at > at) break;
        burst.push_back(t.byte);
    }
    if (burst.empty()) return;
    ssize_t n = ::write(pty_.master(), burst.data(), burst.size());
    if (n < 0 && !pc::errno_failure().momentary()) {
        unplug("the line failed");
        return;
    }
    // A momentary failure counts as nothing written. If 10 bytes are due and 6 are taken, those 6
    // are logged and removed; the other 4 stay at the front, and nothing more is written until
    // poll reports room.
    std::size_t written = n < 0 ? 0 : static_cast<std::size_t>(n);
    log_.bytes("out", {burst.data(), written});
    outbound_.erase(outbound_.begin(), outbound_.begin() + static_cast<std::ptrdiff_t>(written));
    write_blocked_ = written < burst.size();  // the tool is not reading: wait for room
}

void Server::handle_signal(int signal_fd) {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so the read fails once no signal is pending and the loop
    // ends.
    while (::read(signal_fd, &info, sizeof info) == sizeof info) {
        switch (info.ssi_signo) {
            case SIGUSR1:
                unplug("SIGUSR1");
                break;
            case SIGUSR2:
                if (!pty_.is_open() && !plug()) stopping_ = true;
                break;
            default:
                stopping_ = true;
        }
    }
}

// Only the front of each queue counts, as neither is served past its front. Blocked output is left
// out: its time has passed, and it would make every wait return at once. Unplugged with no replug
// planned, there is no deadline and only a signal wakes the loop.
std::optional<Nanos> Server::next_deadline() const {
    std::optional<Nanos> deadline;
    auto consider = [&deadline](Nanos t) {
        if (!deadline || t < *deadline) deadline = t;
    };
    if (!inbound_.empty()) consider(inbound_.front().at);
    if (!outbound_.empty() && !write_blocked_) consider(outbound_.front().at);
    if (pty_.is_open()) {
        consider(next_check_);
    } else if (replug_at_) {
        consider(*replug_at_);
    }
    return deadline;
}

void Server::wait(int signal_fd) {
    std::array<pollfd, 2> fds{{{signal_fd, POLLIN, 0}, {-1, 0, 0}}};
    if (pty_.is_open()) {
        fds[1] = {pty_.master(), static_cast<short>(POLLIN | (write_blocked_ ? POLLOUT : 0)), 0};
    }
    timespec timeout{};
    timespec* limit = nullptr;
    if (auto deadline = next_deadline()) {
        // A deadline already past becomes 0, since ppoll rejects a negative timeout. 1,250,000,000
        // ns left becomes 1 s and 250,000,000 ns.
        Nanos left = std::max<Nanos>(0, *deadline - now());
        timeout = {static_cast<time_t>(left / pc::nanoseconds_per_second),
                   static_cast<long>(left % pc::nanoseconds_per_second)};
        limit = &timeout;
    }
    if (pc::poll_wait(fds.data(), fds.size(), limit) <= 0) return;
    if (fds[0].revents & POLLIN) handle_signal(signal_fd);
    // A signal handled just above may have closed the line these events belong to.
    if (!pty_.is_open() || fds[1].fd != pty_.master()) return;
    if (fds[1].revents & POLLOUT) write_blocked_ = false;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) read_line(now());
}

}  // namespace sim

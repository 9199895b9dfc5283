#include "platform/network/network_link.hpp"

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/line/wire_trace.hpp"
#include "platform/network/connect_policy.hpp"
#include "platform/network/refusal_text.hpp"
#include "platform/network/tcp_connection.hpp"
#include "platform/network/telnet_codec.hpp"
#include "platform/port_trouble.hpp"

namespace pc {
namespace {

// Unsent bytes: above holding_limit the holding register is full; a server that lets them
// pile up past max_unsent (it sends and never reads) is dropped.
constexpr std::size_t holding_limit = 4096;
constexpr std::size_t max_unsent = 65536;

std::string settings_text(const LineParams& p) {
    return std::to_string(p.bits_per_second) + " " + std::to_string(p.data_bits) + p.parity +
           std::to_string(p.stop_bits);
}

}  // namespace

struct NetworkLink::State {
    NetworkAddress address;
    std::string label;
    int com = 0;
    TcpConnection tcp;
    ConnectPolicy policy;
    int connections = 0;
    std::string last_noted_failure;
    std::optional<LineParams> params;
    std::optional<std::pair<bool, bool>> modem;
    std::optional<LineParams> params_noted;  // socket://: the settings the trace told about
    TelnetDecoder decoder;
    TelnetOptions options;
    TelnetBytes unsent;
    bool reply_due = false;  // sent since the last read: the next read is a reply's first
    RefusalText refusal;

    State(const NetworkAddress& a, std::string l, int c)
        : address(a),
          label(std::move(l)),
          com(c),
          tcp(a.host, a.port),
          policy(a.protocol == NetworkProtocol::rfc2217) {}

    bool telnet() const { return address.protocol == NetworkProtocol::rfc2217; }
    bool open() const { return policy.open(); }

    void end_wait(Nanoseconds at);
    void connected(Nanoseconds at);
    void lost(Nanoseconds at, const std::string& reason);
    void read_rest(Nanoseconds at);
    void failed(Nanoseconds at, const std::string& reason);
    void flush(Nanoseconds at);
    void queue(const TelnetBytes& bytes, Nanoseconds at);
    void note_settings();
    void decode(const std::uint8_t* bytes, std::size_t count, ReceiveBuffer& into, Nanoseconds at);
    std::string settings_note() const;
    void all_well();
};

void NetworkLink::State::connected(Nanoseconds at) {
    policy.connected(at);
    ++connections;
    last_noted_failure.clear();
    decoder = {};
    options = {};
    unsent.clear();
    refusal.connected(at);
    trace_note(com, "connected to " + tcp.peer());
    if (telnet()) {
        queue(telnet_opening(), at);
        if (params) queue(com_port_settings(*params), at);
        if (modem) queue(com_port_modem_lines(modem->first, modem->second), at);
        queue(com_port_purge_input(), at);  // the input flush a tty gets at open
    } else {
        note_settings();
    }
}

// A dropped connection is a pulled cable: the next use connects again. One the server ends at
// once with a text of its own was refused, and the text says why: what counts is when the text
// arrived, as the kernel tells.
void NetworkLink::State::lost(Nanoseconds at, const std::string& reason) {
    if (!open()) return;
    policy.lost(at);
    read_rest(at);
    const long ago_ms = tcp.since_data_ms();
    const std::string refused = refusal.reason(
        ago_ms < 0 ? std::nullopt
                   : std::optional{at - Nanoseconds{ago_ms} * nanoseconds_per_millisecond});
    tcp.close();
    unsent.clear();
    const std::string told = refused.empty() ? "connection lost: " + reason : refused;
    trace_note(com, told);
    // Told at exit unless a later connection proves good.
    set_port_trouble(label, told);
}

// ser2net's reset can fail a write before its text was read: the socket still holds the text,
// and it may be the reason. What else is left goes nowhere, as with a pulled cable.
void NetworkLink::State::read_rest(Nanoseconds at) {
    ReceiveBuffer nowhere;
    std::uint8_t chunk[max_refusal + 1];
    while (refusal.possible()) {
        const Result<std::size_t> read = tcp.read(chunk, sizeof chunk, false);
        if (!read || *read == 0) return;
        decode(chunk, *read, nowhere, at);
    }
}

void NetworkLink::State::failed(Nanoseconds at, const std::string& reason) {
    policy.failed(at);
    tcp.close();
    set_port_trouble(label, reason);
    if (reason != last_noted_failure) trace_note(com, "cannot connect: " + reason);
    last_noted_failure = reason;
}

// The wait for a connection made for the program's use ends once the server has answered or
// the connection is open, or when it fails; at wait_limit a connect still under way fails.
void NetworkLink::State::end_wait(Nanoseconds at) {
    if (policy.wait_over(at)) failed(at, errno_failure(ETIMEDOUT).text);
}

void NetworkLink::State::queue(const TelnetBytes& bytes, Nanoseconds at) {
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    flush(at);
}

void NetworkLink::State::flush(Nanoseconds at) {
    while (open() && !unsent.empty()) {
        const Result<std::size_t> sent = tcp.write(unsent.data(), unsent.size());
        if (sent && *sent > 0) {
            unsent.erase(unsent.begin(), unsent.begin() + static_cast<std::ptrdiff_t>(*sent));
            reply_due = true;
            continue;
        }
        if (!sent && sent.failure().momentary()) break;
        lost(at, sent ? "nothing sent" : sent.failure().text);
        return;
    }
    if (unsent.size() > max_unsent) lost(at, "the server takes nothing");
}

void NetworkLink::State::note_settings() {
    if (telnet() || !params || !open()) return;
    if (params_noted != params) trace_note(com, settings_note());
    params_noted = params;
    all_well();
}

// What cannot travel on a raw socket: the rate and format the program set.
std::string NetworkLink::State::settings_note() const {
    if (telnet() || !params) return {};
    return "raw TCP carries no line settings: set " + settings_text(*params) + " on the server";
}

// Nothing wrong with the connection: the exit tells only what raw TCP cannot carry.
void NetworkLink::State::all_well() {
    const std::string note = settings_note();
    if (note.empty()) {
        clear_port_trouble(label);
    } else {
        set_port_trouble(label, note);
    }
}

// The server's data bytes to the receive buffer, and to the refusal while it may be one.
void NetworkLink::State::decode(const std::uint8_t* bytes, std::size_t count, ReceiveBuffer& into,
                                Nanoseconds at) {
    if (count > 0) policy.answered();
    if (!telnet()) {
        for (std::size_t i = 0; i < count; ++i) refusal.heard(bytes[i]);
        into.arrive(bytes, bytes + count);
        return;
    }
    TelnetBytes answers;
    for (std::size_t i = 0; i < count; ++i) {
        switch (decoder.take(bytes[i])) {
            case TelnetDecoder::Kind::data:
                refusal.heard(decoder.data());
                into.arrive(decoder.data());
                break;
            case TelnetDecoder::Kind::negotiation:
                options.answer(decoder.verb(), decoder.option(), answers);
                break;
            case TelnetDecoder::Kind::subnegotiation:  // the server's answers and notifications
                // A server that answers our commands serves the port: what it sends is data.
                refusal.served();
                break;
            case TelnetDecoder::Kind::nothing:
                break;
        }
    }
    if (!answers.empty()) queue(answers, at);
}

NetworkLink::NetworkLink(const NetworkAddress& address, std::string label, int com)
    : state_(std::make_unique<State>(address, std::move(label), com)) {}

NetworkLink::~NetworkLink() = default;

bool NetworkLink::ensure_open(Nanoseconds at) {
    State& s = *state_;
    if (s.open()) {
        if (s.policy.proves(at)) s.all_well();  // the exit tells what is wrong then
        s.end_wait(at);
        return true;
    }
    if (!s.address.error.empty()) {
        set_port_trouble(s.label, s.address.error);
        return false;
    }
    if (!s.policy.may_try(at)) return false;
    const TcpConnection::Stage stage = s.tcp.advance(at);
    s.policy.tried(stage == TcpConnection::Stage::resolving ||
                   stage == TcpConnection::Stage::connecting);
    if (stage == TcpConnection::Stage::open) s.connected(at);
    if (stage == TcpConnection::Stage::failed) s.failed(at, s.tcp.failure().text);
    s.end_wait(at);
    return s.open();
}

bool NetworkLink::connecting() const {
    return state_->policy.waiting();
}

bool NetworkLink::is_open() const {
    return state_->open();
}
int NetworkLink::opens() const {
    return state_->connections;
}
int NetworkLink::descriptor() const {
    return state_->tcp.fd();
}
const std::optional<LineParams>& NetworkLink::params() const {
    return state_->params;
}

short NetworkLink::poll_events() const {
    const State& s = *state_;
    if (!s.open()) return POLLOUT;  // a connect under way completes as the socket turns writable
    return watch_events(!s.unsent.empty());
}

std::size_t NetworkLink::pull(ReceiveBuffer& into, Nanoseconds at) {
    State& s = *state_;
    if (!s.open()) return 0;
    std::uint8_t chunk[read_chunk];
    const Result<std::size_t> read = s.tcp.read(chunk, sizeof chunk, s.reply_due);
    if (read && *read > 0) {
        s.reply_due = false;
        s.decode(chunk, *read, into, at);
        return *read;
    }
    if (read) {
        s.lost(at, "closed by the server");
    } else if (!read.failure().momentary()) {
        s.lost(at, read.failure().text);
    }
    return 0;
}

void NetworkLink::broke(Nanoseconds at) {
    state_->lost(at, "the connection broke");
}

// A connection under way holds the program's first byte back, as a full holding register
// would: the connection is made at the program's first use, and its request waits for it
// instead of being lost (the whole connection when it is made for the program's use, else
// within the program's poll limit).
bool NetworkLink::holding() const {
    const State& s = *state_;
    return s.policy.under_way() || s.policy.waiting() || s.unsent.size() >= holding_limit;
}

// The bytes of a request go out together: the program writes them one after the other and
// then waits, and they leave as it stops writing (deliver: one system call and one segment
// instead of one per byte).
void NetworkLink::send(std::uint8_t byte, Nanoseconds at) {
    State& s = *state_;
    if (!s.open()) return;  // no instrument is there: the byte is lost
    if (s.telnet()) {
        append_data(s.unsent, byte);
    } else {
        s.unsent.push_back(byte);
    }
    if (s.unsent.size() >= holding_limit) s.flush(at);
}

// Kept for every connection, sent now when one is open; no connection is made for them.
void NetworkLink::configure(const LineParams& params, Nanoseconds at) {
    State& s = *state_;
    s.params = params;
    if (!s.open()) return;
    if (s.telnet()) s.queue(com_port_settings(params), at);
    s.note_settings();
}

void NetworkLink::set_modem_lines(bool dtr, bool rts, Nanoseconds at) {
    State& s = *state_;
    s.modem = {dtr, rts};
    if (s.open() && s.telnet()) s.queue(com_port_modem_lines(dtr, rts), at);
}

// The server's port is free for others until the next use connects again, at once.
void NetworkLink::let_go(Nanoseconds at) {
    State& s = *state_;
    if (s.open()) s.flush(at);
    if (s.open()) trace_note(s.com, "disconnected from " + s.tcp.peer());
    s.policy.let_go();
    s.tcp.close();
    s.unsent.clear();
}

void NetworkLink::deliver(Nanoseconds at) {
    state_->flush(at);
}

}  // namespace pc

#include "platform/network/network_link.hpp"

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/line/wire_trace.hpp"
#include "platform/network/tcp_connection.hpp"
#include "platform/network/telnet_codec.hpp"
#include "platform/port_trouble.hpp"

namespace pc {
namespace {

constexpr Nanoseconds retry_interval = 500'000'000;  // nanoseconds between connection tries
// A connection that lasts this long is a good one: what went wrong before is no longer told at
// exit. One the server ends sooner (ser2net answers a second client with its own text and
// closes) is tried again only after retry_interval, as a refused one.
constexpr Nanoseconds proven_after = 1'000'000'000;
// A connection made for the program's use is waited for this long at most, from its start to the
// server's first answer: a connect still under way then fails as timed out.
constexpr Nanoseconds wait_limit = 3'000'000'000;
constexpr std::size_t read_chunk = 4096;
// Unsent bytes: above holding_limit the holding register is full; a server that lets them
// pile up past max_unsent (it sends and never reads) is dropped.
constexpr std::size_t holding_limit = 4096;
constexpr std::size_t max_unsent = 65536;
// The longest text a server's refusal is taken to be ("Port's device already in use").
constexpr std::size_t max_refusal = 200;

bool printable(std::uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7F) || byte == '\r' || byte == '\n' || byte == '\t';
}

// The server's text on one line, without the line ends and blanks around it.
std::string one_line(const std::string& text) {
    std::string line;
    for (const char c : text) {
        const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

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
    bool open = false;
    bool under_way = false;  // resolving or connecting
    // The next connection is made for the program's use (the first since it took the port, or
    // since a good one was lost): its access waits for it, from wait_began on.
    bool awaited = true;
    Nanoseconds wait_began = 0;
    bool answered = false;  // the server has sent something since the connection
    int connections = 0;
    std::optional<Nanoseconds> failed_at;
    Nanoseconds connected_at = 0;
    bool proven = false;
    std::string last_noted_failure;
    std::optional<LineParams> params;
    std::optional<std::pair<bool, bool>> modem;
    std::optional<LineParams> params_noted;  // socket://: the settings the trace told about
    TelnetDecoder decoder;
    TelnetOptions options;
    TelnetBytes unsent;
    bool reply_due = false;  // sent since the last read: the next read is a reply's first
    // What the server sent since the connection while it may still be a refusal: printable
    // text and no answer to our COM-PORT-OPTION commands.
    std::string greeting;
    bool may_refuse = true;

    State(const NetworkAddress& a, std::string l, int c)
        : address(a), label(std::move(l)), com(c), tcp(a.host, a.port) {}

    bool telnet() const { return address.protocol == NetworkProtocol::rfc2217; }

    bool waiting() const { return awaited && (under_way || (open && telnet() && !answered)); }
    void end_wait(Nanoseconds at);
    void connected(Nanoseconds at);
    void lost(const std::string& reason);
    void read_rest();
    void failed(Nanoseconds at, const std::string& reason);
    void flush();
    void queue(const TelnetBytes& bytes);
    void note_settings();
    void decode(const std::uint8_t* bytes, std::size_t count, ReceiveBuffer& into);
    void heard(std::uint8_t data_byte);
    std::string settings_note() const;
    void all_well();
    std::string refusal() const;
};

void NetworkLink::State::connected(Nanoseconds at) {
    open = true;
    ++connections;
    connected_at = at;
    proven = false;
    answered = false;
    failed_at.reset();
    last_noted_failure.clear();
    decoder = {};
    options = {};
    unsent.clear();
    greeting.clear();
    may_refuse = true;
    trace_note(com, "connected to " + tcp.peer());
    if (telnet()) {
        queue(telnet_opening());
        if (params) queue(com_port_settings(*params));
        if (modem) queue(com_port_modem_lines(modem->first, modem->second));
        queue(com_port_purge_input());  // the input flush a tty gets at open
    } else {
        note_settings();
    }
}

// A dropped connection is a pulled cable: the next use connects again. One the server ends at
// once with a text of its own was refused, and the text says why.
void NetworkLink::State::lost(const std::string& reason) {
    if (!open) return;
    open = false;
    read_rest();
    const std::string refused = refusal();
    tcp.close();
    unsent.clear();
    const std::string told = refused.empty() ? "connection lost: " + reason : refused;
    trace_note(com, told);
    // Told at exit unless a later connection proves good.
    set_port_trouble(label, told);
    awaited = proven;  // a good connection lost is a pulled cable; else the server turned us away
    if (!proven) failed_at = monotonic_now();
}

// ser2net's reset can fail a write before its text was read: the socket still holds the text,
// and it may be the reason. What else is left goes nowhere, as with a pulled cable.
void NetworkLink::State::read_rest() {
    ReceiveBuffer nowhere;
    std::uint8_t chunk[max_refusal + 1];
    while (may_refuse) {
        const Result<std::size_t> read = tcp.read(chunk, sizeof chunk, false);
        if (!read || *read == 0) return;
        decode(chunk, *read, nowhere);
    }
}

// A data byte the server sent: while it may be a refusal's text, it is kept as one too.
void NetworkLink::State::heard(std::uint8_t data_byte) {
    if (!may_refuse) return;
    if (!printable(data_byte) || greeting.size() == max_refusal) {
        may_refuse = false;
        greeting.clear();
        return;
    }
    greeting += static_cast<char>(data_byte);
}

// The program may read the text long after it came (it sat at the menu): what counts is when
// the text arrived, as the kernel tells.
std::string NetworkLink::State::refusal() const {
    const std::string text = one_line(greeting);
    if (!may_refuse || text.empty()) return {};
    const long ago_ms = tcp.since_data_ms();
    const Nanoseconds arrived = monotonic_now() - Nanoseconds{ago_ms} * nanoseconds_per_millisecond;
    if (ago_ms < 0 || arrived - connected_at >= proven_after) return {};
    return "the server says: " + text;
}

void NetworkLink::State::failed(Nanoseconds at, const std::string& reason) {
    failed_at = at;
    awaited = false;  // the tries after a failure are the program's attempts, as on a dead line
    under_way = false;
    tcp.close();
    set_port_trouble(label, reason);
    if (reason != last_noted_failure) trace_note(com, "cannot connect: " + reason);
    last_noted_failure = reason;
}

// The wait for a connection made for the program's use ends once the server has answered
// (rfc2217: whatever it sends, its own negotiation first; what we sent before is ahead of the
// request) or the connection is open (socket://, where the server says nothing), or when it
// fails. At wait_limit a connect still under way fails as timed out, and a server that has not
// answered is used as it is.
void NetworkLink::State::end_wait(Nanoseconds at) {
    if (!awaited) return;
    if (open && (!telnet() || answered)) {
        awaited = false;
        return;
    }
    if (at - wait_began < wait_limit) return;
    awaited = false;
    if (under_way) failed(at, errno_failure(ETIMEDOUT).text);
}

void NetworkLink::State::queue(const TelnetBytes& bytes) {
    unsent.insert(unsent.end(), bytes.begin(), bytes.end());
    flush();
}

void NetworkLink::State::flush() {
    while (open && !unsent.empty()) {
        const Result<std::size_t> sent = tcp.write(unsent.data(), unsent.size());
        if (sent && *sent > 0) {
            unsent.erase(unsent.begin(), unsent.begin() + static_cast<std::ptrdiff_t>(*sent));
            reply_due = true;
            continue;
        }
        if (!sent && sent.failure().momentary()) break;
        lost(sent ? "nothing sent" : sent.failure().text);
        return;
    }
    if (unsent.size() > max_unsent) lost("the server takes nothing");
}

void NetworkLink::State::note_settings() {
    if (telnet() || !params || !open) return;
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

void NetworkLink::State::decode(const std::uint8_t* bytes, std::size_t count, ReceiveBuffer& into) {
    answered = answered || count > 0;
    if (!telnet()) {
        for (std::size_t i = 0; i < count; ++i) heard(bytes[i]);
        into.arrive(bytes, bytes + count);
        return;
    }
    TelnetBytes answers;
    for (std::size_t i = 0; i < count; ++i) {
        switch (decoder.take(bytes[i])) {
            case TelnetDecoder::Kind::data:
                heard(decoder.data());
                into.arrive(decoder.data());
                break;
            case TelnetDecoder::Kind::negotiation:
                options.answer(decoder.verb(), decoder.option(), answers);
                break;
            case TelnetDecoder::Kind::subnegotiation:  // the server's answers and notifications
                // A server that answers our commands serves the port: what it sends is data.
                may_refuse = false;
                greeting.clear();
                break;
            case TelnetDecoder::Kind::nothing:
                break;
        }
    }
    if (!answers.empty()) queue(answers);
}

NetworkLink::NetworkLink(const NetworkAddress& address, std::string label, int com)
    : state_(std::make_unique<State>(address, std::move(label), com)) {}

NetworkLink::~NetworkLink() = default;

bool NetworkLink::ensure_open(Nanoseconds at) {
    State& s = *state_;
    if (s.open) {
        if (!s.proven && at - s.connected_at >= proven_after) {
            s.proven = true;
            s.all_well();  // the exit tells what is wrong then
        }
        s.end_wait(at);
        return true;
    }
    if (!s.address.error.empty()) {
        set_port_trouble(s.label, s.address.error);
        return false;
    }
    if (s.failed_at && at - *s.failed_at < retry_interval) return false;
    if (s.awaited && !s.under_way) s.wait_began = at;
    const TcpConnection::Stage stage = s.tcp.advance(at);
    s.under_way =
        stage == TcpConnection::Stage::resolving || stage == TcpConnection::Stage::connecting;
    if (stage == TcpConnection::Stage::open) s.connected(at);
    if (stage == TcpConnection::Stage::failed) s.failed(at, s.tcp.failure().text);
    s.end_wait(at);
    return s.open;
}

bool NetworkLink::connecting() const {
    return state_->waiting();
}

bool NetworkLink::is_open() const {
    return state_->open;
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
    if (!s.open) return POLLOUT;  // a connect under way completes as the socket turns writable
    return static_cast<short>(POLLIN | (s.unsent.empty() ? 0 : POLLOUT));
}

std::size_t NetworkLink::pull(ReceiveBuffer& into) {
    State& s = *state_;
    if (!s.open) return 0;
    std::uint8_t chunk[read_chunk];
    const Result<std::size_t> read = s.tcp.read(chunk, sizeof chunk, s.reply_due);
    if (read && *read > 0) {
        s.reply_due = false;
        s.decode(chunk, *read, into);
        return *read;
    }
    if (read) {
        s.lost("closed by the server");
    } else if (!read.failure().momentary()) {
        s.lost(read.failure().text);
    }
    return 0;
}

void NetworkLink::line_event(short revents, ReceiveBuffer& into) {
    State& s = *state_;
    if (!s.open) return;  // a connect under way: ensure_open finishes it
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) pull(into);
    if ((revents & POLLOUT) != 0) s.flush();
    if (s.open && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) s.lost("the connection broke");
}

// A connection under way holds the program's first byte back, as a full holding register
// would: the connection is made at the program's first use, and its request waits for it
// instead of being lost (the whole connection when it is made for the program's use, else
// within the program's poll limit).
bool NetworkLink::holding() const {
    const State& s = *state_;
    return s.under_way || s.waiting() || s.unsent.size() >= holding_limit;
}

// The bytes of a request go out together: the program writes them one after the other and
// then waits, and they leave as it stops writing (deliver: one system call and one segment
// instead of one per byte).
void NetworkLink::send(std::uint8_t byte) {
    State& s = *state_;
    if (!s.open) return;  // no instrument is there: the byte is lost
    if (s.telnet()) {
        append_data(s.unsent, byte);
    } else {
        s.unsent.push_back(byte);
    }
    if (s.unsent.size() >= holding_limit) s.flush();
}

// Kept for every connection, sent now when one is open; no connection is made for them.
void NetworkLink::configure(const LineParams& params, Nanoseconds /*at*/) {
    State& s = *state_;
    s.params = params;
    if (!s.open) return;
    if (s.telnet()) s.queue(com_port_settings(params));
    s.note_settings();
}

void NetworkLink::set_modem_lines(bool dtr, bool rts, Nanoseconds /*at*/) {
    State& s = *state_;
    s.modem = {dtr, rts};
    if (s.open && s.telnet()) s.queue(com_port_modem_lines(dtr, rts));
}

// The server's port is free for others until the next use connects again, at once.
void NetworkLink::let_go() {
    State& s = *state_;
    if (s.open) s.flush();
    if (s.open) trace_note(s.com, "disconnected from " + s.tcp.peer());
    s.open = false;
    s.under_way = false;
    s.awaited = true;
    s.tcp.close();
    s.unsent.clear();
}

void NetworkLink::deliver() {
    state_->flush();
}

}  // namespace pc

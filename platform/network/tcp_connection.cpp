/*
 * Makes and holds one TCP connection in steps that do not wait, driven by repeated calls to
 * advance. A call parses a numeric address or starts a name lookup, then tries the addresses one
 * by one with non-blocking connects until one opens or none is left. The stage, the lookup, the
 * address list and the socket live in State. A failed attempt and close both release what is held
 * and clear started, so the following advance begins afresh.
 */
#include "platform/network/tcp_connection.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include "platform/line/line_wait.hpp"

namespace pc {
namespace {

// Counted for each address, not for the whole attempt: a name with three silent addresses takes
// about 15 s to fail.
constexpr std::int64_t connect_timeout = 5'000'000'000;  // nanoseconds
// Keepalive: the first probe after 10 s of silence, then every 5 s; 4 unanswered end it.
constexpr int keepalive_idle = 10;
constexpr int keepalive_interval = 5;
constexpr int keepalive_count = 4;

// One name lookup under way. Its gaicb must live until the resolver is done with it: a lookup
// that cannot be cancelled is kept here instead of being freed under the resolver's feet.
struct Lookup {
    std::string host;
    std::string port;
    // request points at host, port and these hints, so all of them must stay in place until the
    // resolver has finished.
    addrinfo hints{};
    gaicb request{};
};

// Entries stay until the program ends. The vector may grow, since that moves the pointers and not
// the Lookup objects the resolver is using.
std::vector<std::unique_ptr<Lookup>>& abandoned_lookups() {
    static std::vector<std::unique_ptr<Lookup>> lookups;
    return lookups;
}

void set_option(int fd, int level, int name, int value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// A resolver's answer has no errno (EAI_SYSTEM aside): its own text is the reason.
Failure lookup_failure(int error) {
    return {0, ::gai_strerror(error)};
}

std::string address_text(const sockaddr* address) {
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
    }
    return std::string(host) + " port " + std::to_string(port);
}

}  // namespace

struct TcpConnection::State {
    std::string host;
    std::string port;
    Stage stage = Stage::failed;
    bool started = false;
    std::unique_ptr<Lookup> lookup;
    addrinfo* addresses = nullptr;
    const addrinfo* next = nullptr;  // the address to try after the current one
    int fd = -1;
    std::int64_t connect_started = 0;
    Failure failure;
    std::string peer;

    ~State() {
        close_socket();
        drop_lookup();
        free_addresses();
    }

    void close_socket() {
        if (fd >= 0) {
            forget_line(fd);  // a connection made again may get the number
            ::close(fd);
        }
        fd = -1;
    }
    void free_addresses() {
        if (addresses != nullptr) ::freeaddrinfo(addresses);
        addresses = nullptr;
        next = nullptr;
    }
    void drop_lookup() {
        if (!lookup) return;
        // The resolver is still working on the request, so the Lookup has to outlive this
        // connection. After any other answer the resolver is done with it, and a result nobody
        // collected is freed below.
        if (::gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
            abandoned_lookups().push_back(std::move(lookup));
            return;
        }
        if (lookup->request.ar_result != nullptr) ::freeaddrinfo(lookup->request.ar_result);
        lookup.reset();
    }

    // Ends the whole attempt, not just one address. The reason arrives as a copy, so try_next can
    // pass the failure member itself.
    Stage fail(Failure reason) {
        close_socket();
        free_addresses();
        failure = std::move(reason);
        started = false;
        return stage = Stage::failed;
    }

    Stage start();
    Stage resolved();
    Stage try_next(std::int64_t at);
    Stage check_connect(std::int64_t at);
};

// An address in numbers needs no resolver; a name goes to getaddrinfo_a.
TcpConnection::Stage TcpConnection::State::start() {
    started = true;
    // try_next says "no address" only if this is still empty at the end, so an earlier attempt's
    // reason must not linger.
    failure = {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) == 0) {
        next = addresses;
        // No socket exists yet: connecting with fd at -1 makes advance call try_next, within the
        // same call.
        return stage = Stage::connecting;
    }
    addresses = nullptr;
    lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->port = port;
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->request};
    sigevent none{};
    none.sigev_notify = SIGEV_NONE;
    const int error = ::getaddrinfo_a(GAI_NOWAIT, list, 1, &none);
    if (error != 0) {
        lookup.reset();
        return fail(lookup_failure(error));
    }
    return stage = Stage::resolving;
}

TcpConnection::Stage TcpConnection::State::resolved() {
    const int error = ::gai_error(&lookup->request);
    if (error == EAI_INPROGRESS) return stage;
    addresses = lookup->request.ar_result;
    lookup.reset();
    if (error != 0) {
        if (addresses != nullptr) ::freeaddrinfo(addresses);
        addresses = nullptr;
        return fail(error == EAI_SYSTEM ? errno_failure() : lookup_failure(error));
    }
    next = addresses;
    return stage = Stage::connecting;
}

// A non-blocking connect to the next address; the last address's error when none is left.
TcpConnection::Stage TcpConnection::State::try_next(std::int64_t at) {
    close_socket();
    while (next != nullptr) {
        const addrinfo* a = next;
        next = next->ai_next;
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            failure = errno_failure();
            continue;
        }
        set_option(fd, IPPROTO_TCP, TCP_NODELAY, 1);
        set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, keepalive_idle);
        set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, keepalive_interval);
        set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, keepalive_count);
        peer = address_text(a->ai_addr);
        connect_started = at;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return stage = Stage::open;
        if (errno == EINPROGRESS) return stage = Stage::connecting;
        // Each failing address overwrites the one before: refused, then unreachable, is reported
        // as unreachable. A later address that opens does not clear it, so the failure has meaning
        // only in the failed stage.
        failure = errno_failure();
        close_socket();
    }
    return fail(failure.text.empty() ? Failure{0, "no address"} : failure);
}

TcpConnection::Stage TcpConnection::State::check_connect(std::int64_t at) {
    pollfd p{fd, POLLOUT, 0};
    // The zero time-out makes this a mere look. A connect begun at 2 s and still under way is left
    // alone at 6.9 s and given up at 7 s.
    if (::poll(&p, 1, 0) == 0) {
        if (at - connect_started < connect_timeout) return stage;
        failure = errno_failure(ETIMEDOUT);
        return try_next(at);
    }
    // Readiness says only that the connect has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) {
        free_addresses();
        return stage = Stage::open;
    }
    failure = errno_failure(error);
    // The stage can stay connecting while the socket is a new one, so a caller that polls must ask
    // fd() again after each advance.
    return try_next(at);
}

TcpConnection::TcpConnection(std::string host, std::string port)
    : state_(std::make_unique<State>()) {
    state_->host = std::move(host);
    state_->port = std::move(port);
}

TcpConnection::~TcpConnection() = default;

// The checks stand in this order so that one call can pass through several stages: a numeric
// address goes from start to its connect at once. An open connection falls through untouched.
TcpConnection::Stage TcpConnection::advance(std::int64_t at) {
    State& s = *state_;
    if (!s.started) s.start();
    if (s.stage == Stage::resolving) s.resolved();
    if (s.stage == Stage::connecting) s.fd < 0 ? s.try_next(at) : s.check_connect(at);
    return s.stage;
}

int TcpConnection::fd() const {
    return state_->fd;
}

Result<std::size_t> TcpConnection::read(std::uint8_t* into, std::size_t size, bool ack_now) {
    const ssize_t n = ::recv(state_->fd, into, size, 0);
    if (n < 0) return errno_failure();
    if (n > 0 && ack_now) set_option(state_->fd, IPPROTO_TCP, TCP_QUICKACK, 1);
    return static_cast<std::size_t>(n);
}

Result<std::size_t> TcpConnection::write(const std::uint8_t* bytes, std::size_t size) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE failure instead of a
    // SIGPIPE, which would by default end the program.
    const ssize_t n = ::send(state_->fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0) return errno_failure();
    return static_cast<std::size_t>(n);
}

// Also gives up a lookup or connect under way. Host and port are kept for the next attempt, as are
// the last failure and peer.
void TcpConnection::close() {
    State& s = *state_;
    s.close_socket();
    s.drop_lookup();
    s.free_addresses();
    s.started = false;
    s.stage = Stage::failed;
}

long TcpConnection::since_data_ms() const {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (state_->fd < 0 || ::getsockopt(state_->fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return -1;
    }
    return static_cast<long>(info.tcpi_last_data_recv);
}

const Failure& TcpConnection::failure() const {
    return state_->failure;
}

// Names the address last tried, which need not have been reached.
const std::string& TcpConnection::peer() const {
    return state_->peer;
}

}  // namespace pc

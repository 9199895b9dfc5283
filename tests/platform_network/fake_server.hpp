// A serial server played by the test: a TCP listener on a free loopback port, one client at a
// time, every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

namespace network_test {

inline std::int64_t now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

class FakeServer {
  public:
    // backlog 0 with one client not taken: a further connect stays under way.
    explicit FakeServer(int backlog = 4) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, backlog) != 0) {
            return;
        }
        socklen_t length = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~FakeServer() {
        drop_client();
        if (listener_ >= 0) ::close(listener_);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool ok() const { return port_ != 0; }
    std::string port() const { return std::to_string(port_); }

    // The next client, waiting at most timeout_ms.
    bool accept(int timeout_ms = 2000) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        drop_client();
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        const int on = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return client_ >= 0;
    }
    void drop_client() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }
    int client() const { return client_; }

    void write(const std::vector<std::uint8_t>& bytes) const {
        [[maybe_unused]] auto n = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Up to `count` bytes from the client, waiting at most `timeout_ms` for each read.
    std::vector<std::uint8_t> read(std::size_t count, int timeout_ms = 2000) const {
        std::vector<std::uint8_t> got;
        while (got.size() < count) {
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) break;
            std::uint8_t b[4096];
            const ssize_t n = ::recv(client_, b, std::min(sizeof b, count - got.size()), 0);
            if (n <= 0) break;
            got.insert(got.end(), b, b + n);
        }
        return got;
    }
    // Whatever arrives within timeout_ms.
    std::vector<std::uint8_t> read_all(int timeout_ms = 100) const {
        std::vector<std::uint8_t> got;
        for (;;) {
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) <= 0) break;
            std::uint8_t b[4096];
            const ssize_t n = ::recv(client_, b, sizeof b, 0);
            if (n <= 0) break;
            got.insert(got.end(), b, b + n);
        }
        return got;
    }

  private:
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A loopback port nobody listens on.
inline std::string closed_port() {
    FakeServer server;
    return server.port();
}

}  // namespace network_test

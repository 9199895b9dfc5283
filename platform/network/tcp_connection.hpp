// A TCP connection to a serial server, made without ever blocking the program: every call the
// network line makes to the resolver and to a socket, in one place.
//
// Interface summary:
//   TcpConnection(host, port)   nothing is done yet
//   advance(at)                 moves on as far as it can without waiting and says where it
//                               stands: resolving (the resolver works aside), connecting (a
//                               non-blocking connect under way; poll fd() for POLLOUT), open,
//                               or failed (failure() tells why; the next advance starts again)
//   fd()                        the socket while connecting or open, else -1
//   read(into, size, ack_now), write(bytes, size)   recv and send on the open socket: the count,
//                               which may be short (a read's 0: closed by the server), or the
//                               failure (momentary: EAGAIN, EINTR); ack_now: what was read is
//                               acknowledged at once
//   since_data_ms()             how long ago the last data came in (the kernel's count, which
//                               a late read does not change); -1 when not known
//   close()                     after a drop or an error; the next advance starts again
//   peer()                      the address connected to, as text ("127.0.0.1 port 2001")
//
// A name is resolved by getaddrinfo_a, so a slow name server never freezes the screen; every
// address it gives is tried in turn. A connect that has not completed after connect_timeout
// fails. An open socket has TCP_NODELAY (a program that waits for the echo of every single
// byte must not wait for Nagle) and keepalive (a server that vanished is noticed within a
// minute even when the program only listens). The first read of a reply acknowledges at once
// (TCP_QUICKACK, which lasts until we send again): a server that sends a reply in two writes and
// lets Nagle hold the second until the first is acknowledged (ser2net does) would otherwise
// stall the reply for the 40 ms of a delayed ACK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/failure.hpp"

namespace pc {

class TcpConnection {
  public:
    enum class Stage { resolving, connecting, open, failed };

    TcpConnection(std::string host, std::string port);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    Stage advance(std::int64_t at);
    int fd() const;
    Result<std::size_t> read(std::uint8_t* into, std::size_t size, bool ack_now);
    Result<std::size_t> write(const std::uint8_t* bytes, std::size_t size);
    long since_data_ms() const;
    void close();
    const Failure& failure() const;
    const std::string& peer() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc

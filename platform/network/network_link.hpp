// The far end of a network port: a serial server reached over TCP, raw (socket://) or with
// Telnet's COM-PORT-OPTION (rfc2217://). What a tty is to the device line, this is to the
// network line: it connects, carries bytes both ways and tells when it is lost; the timing and
// the 8250's receive rule are the line's.
//
// Interface summary:
//   NetworkLink(address, label, com)   nothing is done yet; label ("COM1 (rfc2217://shack:2001)")
//                              leads the reason at exit, com numbers the trace lines
//   ensure_open(at)            connects as far as it can without waiting; true once open. A
//                              failed connection is tried again after retry_interval; its
//                              reason is kept for stderr at exit
//   fd(), poll_events()        the socket and what to poll it for (-1 while there is none)
//   pull(into), event(revents, into)   the data bytes the server sent, after every command and
//                              subnegotiation is taken out; negotiations are answered. pull
//                              reads once and gives the bytes read off the socket (0: none)
//   can_send(), send(byte)     the transmit holding register: room while little waits unsent
//   configure(params), set_modem_lines(dtr, rts)   sent at once, and again at every connection
//   is_open(), connections()   whether it is open now, and how often it was opened
//
// At every connection an rfc2217 link sends its negotiation (BINARY, SUPPRESS-GO-AHEAD,
// COM-PORT-OPTION), the line settings, the modem lines and PURGE-DATA of the server's input;
// it never waits for the server's answers. A socket link sends only data: the trace says that
// the rate must be set on the server. The wire trace gets a line for each connection made or
// lost. A server that sends without reading what we send (the unsent bytes pile up past
// max_unsent) is dropped as a lost connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/network/network_address.hpp"
#include "platform/uart/line.hpp"

namespace pc {

class NetworkLink {
  public:
    NetworkLink(const NetworkAddress& address, std::string label, int com);
    ~NetworkLink();
    NetworkLink(const NetworkLink&) = delete;
    NetworkLink& operator=(const NetworkLink&) = delete;

    bool ensure_open(std::int64_t at);
    bool is_open() const;
    int connections() const;
    int fd() const;
    short poll_events() const;

    std::size_t pull(std::vector<std::uint8_t>& into);
    void event(short revents, std::vector<std::uint8_t>& into);
    bool can_send() const;
    void send(std::uint8_t byte);

    void configure(const LineParams& params);
    void set_modem_lines(bool dtr, bool rts);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc

// The far end of a network port: a serial server reached over TCP, raw (socket://) or with
// Telnet's COM-PORT-OPTION (rfc2217://). What a tty is to the device line, this is to the
// network line: it connects, carries bytes both ways and tells when it is lost; the timing and
// the 8250's receive rule are the line's.
//
// Interface summary (a FarEnd, platform/line/far_end.hpp, for the real line,
// platform/line/real_line.hpp):
//   NetworkLink(address, label, com)   nothing is done yet; label ("COM1 (rfc2217://shack:2001)")
//                              leads the reason at exit, com numbers the trace lines
//   connecting()               a connection made for the program's use is under way: the first
//                              since the port was taken, or since a good one was lost, from
//                              its start until the server's first answer (rfc2217) or the
//                              connect (socket://), 3 s at most (a connect still under way
//                              then fails as timed out); the line's access waits for it. When
//                              it connects and how long it is waited for: connect_policy.hpp
//   ensure_open(at)            connects as far as it can without waiting; true once open. A
//                              failed connection, or one the server ends within a second, is
//                              tried again after retry_interval; its reason, and that of a
//                              lost connection, is kept for stderr at exit as it stands then
//                              (none once a connection has lasted a second). A server that
//                              turned us away with a text (refusal_text.hpp): "the server
//                              says: Port's device already in use" is the reason
//   pull(into, at), line_event(revents, into, at)   the data bytes the server sent, every
//                              command and subnegotiation taken out; negotiations are answered
//                              at once
//   holding(), send(byte, at)  the transmit holding register: full while much waits unsent
//                              and while a connection is under way;
//   deliver(at)                bytes written go out once the program stops writing: a
//                              request in one segment and one system call
//   configure(params, at), set_modem_lines(dtr, rts, at)   sent at once when connected, and
//                              again at every connection; they connect nothing
//   let_go(at)                 what waits is sent, then the connection is closed (the program
//                              waits for a key); the next use connects again at once
//   is_open(), opens()         whether it is open now, and how often it was opened
//
// At every connection an rfc2217 link sends its negotiation (BINARY, SUPPRESS-GO-AHEAD,
// COM-PORT-OPTION), the line settings, the modem lines and PURGE-DATA of the server's input;
// it sends them without waiting for the server's answers, and holds the program's first byte
// until the server has said anything (a tunnel's far end may be connected long after its near
// end took our connection; what we sent stays ahead of the request). A socket link sends only data:
// the trace says, and while nothing else is wrong the reason at exit, that the rate and format the
// program set must be set on the server. The wire trace gets a line for each connection made, lost
// or refused. A server that sends without reading what we send (the unsent bytes pile up past
// max_unsent) is dropped as a lost connection.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/line/far_end.hpp"
#include "platform/network/network_address.hpp"

namespace pc {

class NetworkLink final : public FarEnd {
  public:
    NetworkLink(const NetworkAddress& address, std::string label, int com);
    ~NetworkLink() override;
    NetworkLink(const NetworkLink&) = delete;
    NetworkLink& operator=(const NetworkLink&) = delete;

    bool ensure_open(Nanoseconds at) override;
    bool connecting() const override;
    bool is_open() const override;
    int opens() const override;
    int descriptor() const override;
    short poll_events() const override;
    const std::optional<LineParams>& params() const override;
    void configure(const LineParams& params, Nanoseconds at) override;
    void set_modem_lines(bool dtr, bool rts, Nanoseconds at) override;
    std::size_t pull(ReceiveBuffer& into, Nanoseconds at) override;
    bool holding() const override;
    void send(std::uint8_t byte, Nanoseconds at) override;
    void deliver(Nanoseconds at) override;
    void let_go(Nanoseconds at) override;

  private:
    void broke(Nanoseconds at) override;

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pc

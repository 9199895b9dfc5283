// Telnet with the COM-PORT-OPTION, as a serial server (ser2net, an Ethernet box) speaks it:
// what we send and how what the server sends is taken apart. Pure: no I/O, no clock.
//
// Interface summary:
//   telnet_opening()              the negotiation sent at every connection: BINARY both ways,
//                                 SUPPRESS-GO-AHEAD both ways, WILL COM-PORT-OPTION
//   com_port_settings(params)     SET-BAUDRATE, SET-DATASIZE, SET-PARITY, SET-STOPSIZE
//   com_port_modem_lines(dtr, rts)  SET-CONTROL for DTR, then for RTS
//   com_port_purge_input()        PURGE-DATA of the server's receive buffer (the input flush)
//   append_data(out, byte)        a data byte as it travels: 0xFF doubled
//   TelnetDecoder                 the server's stream, one byte at a time: a data byte, a
//                                 negotiation (verb, option) or a whole subnegotiation; neither
//                                 of the last two is data. A subnegotiation longer than
//                                 max_subnegotiation bytes is dropped whole.
//   TelnetOptions                 which options we take (the three above; any other is
//                                 refused) and the answer to each negotiation the server sends;
//                                 answers only a change, so that two ends never loop
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/line/line.hpp"

namespace pc {

using TelnetBytes = std::vector<std::uint8_t>;

namespace telnet {
constexpr std::uint8_t SE = 240;
constexpr std::uint8_t SB = 250;
constexpr std::uint8_t WILL = 251;
constexpr std::uint8_t WONT = 252;
constexpr std::uint8_t DO = 253;
constexpr std::uint8_t DONT = 254;
constexpr std::uint8_t IAC = 255;

constexpr std::uint8_t BINARY = 0;
constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
constexpr std::uint8_t COM_PORT_OPTION = 44;

// COM-PORT-OPTION commands, client to server (the server answers with 100 added).
constexpr std::uint8_t SET_BAUDRATE = 1;
constexpr std::uint8_t SET_DATASIZE = 2;
constexpr std::uint8_t SET_PARITY = 3;
constexpr std::uint8_t SET_STOPSIZE = 4;
constexpr std::uint8_t SET_CONTROL = 5;
constexpr std::uint8_t PURGE_DATA = 12;

constexpr std::uint8_t CONTROL_DTR_ON = 8;
constexpr std::uint8_t CONTROL_DTR_OFF = 9;
constexpr std::uint8_t CONTROL_RTS_ON = 11;
constexpr std::uint8_t CONTROL_RTS_OFF = 12;
constexpr std::uint8_t PURGE_RECEIVE_BUFFER = 1;
}  // namespace telnet

// Longest subnegotiation kept: the server's answers and notifications are a few bytes.
constexpr std::size_t max_subnegotiation = 32;

TelnetBytes telnet_opening();
TelnetBytes com_port_settings(const LineParams& params);
TelnetBytes com_port_modem_lines(bool dtr, bool rts);
TelnetBytes com_port_purge_input();
void append_data(TelnetBytes& out, std::uint8_t byte);

class TelnetDecoder {
  public:
    enum class Kind { nothing, data, negotiation, subnegotiation };

    // One byte of the server's stream; what it completes.
    Kind take(std::uint8_t byte);

    std::uint8_t data() const { return value_; }            // after Kind::data
    std::uint8_t verb() const { return verb_; }             // after Kind::negotiation: WILL .. DONT
    std::uint8_t option() const { return option_; }         // negotiation or subnegotiation
    std::span<const std::uint8_t> subnegotiation() const {  // after Kind::subnegotiation
        return {sub_.data(), sub_length_};
    }

  private:
    enum class State { data, command, negotiation, sub_option, sub, sub_command };
    Kind command(std::uint8_t byte);

    State state_ = State::data;
    std::uint8_t value_ = 0;
    std::uint8_t verb_ = 0;
    std::uint8_t option_ = 0;
    std::array<std::uint8_t, max_subnegotiation> sub_{};
    std::size_t sub_length_ = 0;
    bool sub_too_long_ = false;
};

class TelnetOptions {
  public:
    // The state of every option after telnet_opening() was sent.
    TelnetOptions();
    // The server's WILL, WONT, DO or DONT for `option`: our answer goes to `out`.
    void answer(std::uint8_t verb, std::uint8_t option, TelnetBytes& out);

  private:
    enum class Side : std::uint8_t { no, asked, yes };
    std::array<Side, 256> ours_{};    // options we perform (WILL)
    std::array<Side, 256> theirs_{};  // options the server performs (DO)
};

}  // namespace pc

/*
 * Turns commands for the serial server into Telnet bytes and takes the server's Telnet stream
 * apart. The builders return whole commands ready to queue, while the decoder is fed one byte at a
 * time and keeps its place between calls, so a command may be split across reads. The link passes
 * each decoded negotiation to answer(), which appends what must be sent back. Decoder and options
 * belong to one connection: they must be fresh when telnet_opening() is sent, since a new
 * TelnetOptions counts those requests as already asked.
 */
#include "platform/network/telnet_codec.hpp"

#include <initializer_list>

namespace pc {
namespace {

using namespace telnet;

// Shared by telnet_opening and the TelnetOptions constructor, so that what is asked and what is
// marked as asked stay the same.
constexpr std::array<std::uint8_t, 2> both_ways = {BINARY, SUPPRESS_GO_AHEAD};

bool we_take(std::uint8_t option) {
    return option == BINARY || option == SUPPRESS_GO_AHEAD || option == COM_PORT_OPTION;
}
bool server_may(std::uint8_t option) {
    return option == BINARY || option == SUPPRESS_GO_AHEAD;
}

// Byte by byte: GCC 12 at -O3 takes an insert of a short list for an overflow.
void append_bytes(TelnetBytes& out, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) out.push_back(b);
}

void append_command(TelnetBytes& out, std::uint8_t verb, std::uint8_t option) {
    append_bytes(out, {IAC, verb, option});
}

// IAC SB COM-PORT-OPTION command value... IAC SE, with 0xFF in the values doubled.
void append_com_port(TelnetBytes& out, std::uint8_t command,
                     std::initializer_list<std::uint8_t> values) {
    append_bytes(out, {IAC, SB, COM_PORT_OPTION, command});
    // Doubling keeps a 0xFF value from being read as the start of the closing IAC SE.
    for (const std::uint8_t v : values) append_data(out, v);
    append_bytes(out, {IAC, SE});
}

std::uint8_t parity_code(char parity) {
    switch (parity) {
        case 'O':
            return 2;
        case 'E':
            return 3;
        case 'M':
            return 4;
        case 'S':
            return 5;
        default:
            // Any other letter, 'N' included, counts as no parity.
            return 1;
    }
}

}  // namespace

TelnetBytes telnet_opening() {
    TelnetBytes out;
    for (const std::uint8_t option : both_ways) {
        append_command(out, WILL, option);
        append_command(out, DO, option);
    }
    append_command(out, WILL, COM_PORT_OPTION);
    return out;
}

TelnetBytes com_port_settings(const LineParams& params) {
    TelnetBytes out;
    if (params.bits_per_second != 0) {  // 0 would ask the server for its rate instead
        const std::uint32_t bps = params.bits_per_second;
        // Four bytes, highest first: 9600 is 0x2580 and goes out as 00 00 25 80.
        append_com_port(out, SET_BAUDRATE,
                        {static_cast<std::uint8_t>(bps >> 24), static_cast<std::uint8_t>(bps >> 16),
                         static_cast<std::uint8_t>(bps >> 8), static_cast<std::uint8_t>(bps)});
    }
    append_com_port(out, SET_DATASIZE, {static_cast<std::uint8_t>(params.data_bits)});
    append_com_port(out, SET_PARITY, {parity_code(params.parity)});
    append_com_port(out, SET_STOPSIZE, {static_cast<std::uint8_t>(params.stop_bits == 2 ? 2 : 1)});
    return out;
}

TelnetBytes com_port_modem_lines(bool dtr, bool rts) {
    TelnetBytes out;
    append_com_port(out, SET_CONTROL, {dtr ? CONTROL_DTR_ON : CONTROL_DTR_OFF});
    append_com_port(out, SET_CONTROL, {rts ? CONTROL_RTS_ON : CONTROL_RTS_OFF});
    return out;
}

TelnetBytes com_port_purge_input() {
    TelnetBytes out;
    append_com_port(out, PURGE_DATA, {PURGE_RECEIVE_BUFFER});
    return out;
}

void append_data(TelnetBytes& out, std::uint8_t byte) {
    out.push_back(byte);
    if (byte == IAC) out.push_back(IAC);
}

TelnetDecoder::Kind TelnetDecoder::take(std::uint8_t byte) {
    switch (state_) {
        case State::data:
            if (byte == IAC) {
                state_ = State::command;
                return Kind::nothing;
            }
            value_ = byte;
            return Kind::data;
        case State::command:
            return command(byte);
        case State::negotiation:
            option_ = byte;
            state_ = State::data;
            return Kind::negotiation;
        case State::sub_option:
            option_ = byte;
            sub_length_ = 0;
            sub_too_long_ = false;
            state_ = State::sub;
            return Kind::nothing;
        case State::sub:
            if (byte == IAC) {
                state_ = State::sub_command;
                return Kind::nothing;
            }
            break;
        case State::sub_command:
            if (byte == SE) {
                state_ = State::data;
                return sub_too_long_ ? Kind::nothing : Kind::subnegotiation;
            }
            // Any command but IAC IAC cuts the subnegotiation short: it is dropped and the
            // command taken as such.
            if (byte != IAC) return command(byte);
            // IAC IAC stands for one 0xFF among the values: it is stored once below and the
            // subnegotiation goes on.
            state_ = State::sub;
            break;
    }
    // A byte of the subnegotiation.
    if (sub_length_ < sub_.size()) {
        sub_[sub_length_++] = byte;
    } else {
        // Bytes beyond the buffer are dropped but still read up to IAC SE; the whole is then
        // reported as nothing rather than handed over cut short.
        sub_too_long_ = true;
    }
    return Kind::nothing;
}

// The byte after an IAC outside a subnegotiation.
TelnetDecoder::Kind TelnetDecoder::command(std::uint8_t byte) {
    state_ = State::data;
    if (byte == IAC) {
        value_ = IAC;
        return Kind::data;
    }
    if (byte == SB) {
        state_ = State::sub_option;
    } else if (byte >= WILL) {  // WILL, WONT, DO, DONT
        // 0xFF and SB were taken above, so only 0xFB to 0xFE get here.
        verb_ = byte;
        state_ = State::negotiation;
    }
    return Kind::nothing;  // NOP, GA, a stray SE and the like carry nothing
}

TelnetOptions::TelnetOptions() {
    for (const std::uint8_t option : both_ways) ours_[option] = theirs_[option] = Side::asked;
    ours_[COM_PORT_OPTION] = Side::asked;
}

// An acceptable request is answered only when it changes a side we had not asked about, which
// keeps the two ends from answering each other forever. After our WILL BINARY, a DO BINARY sets
// yes in silence and a second DO changes nothing; a DONT then gets WONT and sets no, and a later
// DO gets WILL.
void TelnetOptions::answer(std::uint8_t verb, std::uint8_t option, TelnetBytes& out) {
    const bool about_us = verb == DO || verb == DONT;
    const bool enable = verb == WILL || verb == DO;
    Side& side = about_us ? ours_[option] : theirs_[option];
    const bool acceptable = about_us ? we_take(option) : server_may(option);
    if (enable) {
        if (!acceptable) {
            // A refusal changes no state, so the same request gets the same refusal each time.
            append_command(out, about_us ? WONT : DONT, option);
        } else if (side != Side::yes) {
            if (side == Side::no) append_command(out, about_us ? WILL : DO, option);
            side = Side::yes;
        }
        return;
    }
    // A DONT or WONT that comes while the side is still asked is the answer to our request and
    // gets no reply.
    if (side == Side::yes) append_command(out, about_us ? WONT : DONT, option);
    side = Side::no;
}

}  // namespace pc

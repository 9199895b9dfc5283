// The Telnet/COM-PORT-OPTION codec: the bytes we send, and the server's stream taken apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network/telnet_codec.hpp"

namespace {

using pc::TelnetBytes;
using pc::TelnetDecoder;

// Renders bytes as uppercase pairs with one space between them, so that expectations can be
// written as text and a failure prints readably: {0xFF, 0x0A} gives "FF 0A", and no bytes give an
// empty string.
std::string hex(const TelnetBytes& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        constexpr char digits[] = "0123456789ABCDEF";
        // The text is empty only before the first byte, so no space leads or trails; a stray one
        // would break every comparison.
        if (!text.empty()) text += ' ';
        text += {digits[b >> 4], digits[b & 0x0F]};
    }
    return text;
}

// Each command is framed as FF FA 2C, a command number, its value, then FF F0. Command 01 carries
// the rate in four bytes, highest first: 9600 is 0x2580, hence 00 00 25 80. Commands 02, 03 and 04
// carry data bits, parity and stop bits. Fields a case leaves out rely on the defaults of
// LineParams, 8N1.
TEST(TelnetCodec, EachLineSettingTravelsAsItsComPortCommands) {
    struct Case {
        pc::LineParams params;
        const char* bytes;
    };
    // Between them the cases cover all five parity values: N, O, E, M and S travel as 01 to 05,
    // which is not the alphabetical order. 115200 is 0x1C200 and shows a rate that needs the third
    // byte.
    const Case cases[] = {
        {{.bits_per_second = 9600},
         "FF FA 2C 01 00 00 25 80 FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
         "FF FA 2C 04 01 FF F0"},
        {{.bits_per_second = 300},
         "FF FA 2C 01 00 00 01 2C FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 "
         "FF FA 2C 04 01 FF F0"},
        {{.bits_per_second = 19200, .data_bits = 7, .parity = 'E', .stop_bits = 2},
         "FF FA 2C 01 00 00 4B 00 FF F0 FF FA 2C 02 07 FF F0 FF FA 2C 03 03 FF F0 "
         "FF FA 2C 04 02 FF F0"},
        {{.bits_per_second = 115200, .data_bits = 5, .parity = 'O'},
         "FF FA 2C 01 00 01 C2 00 FF F0 FF FA 2C 02 05 FF F0 FF FA 2C 03 02 FF F0 "
         "FF FA 2C 04 01 FF F0"},
        {{.bits_per_second = 2400, .data_bits = 6, .parity = 'M'},
         "FF FA 2C 01 00 00 09 60 FF F0 FF FA 2C 02 06 FF F0 FF FA 2C 03 04 FF F0 "
         "FF FA 2C 04 01 FF F0"},
        // Divisor 451: 255 bps, whose 0xFF is doubled inside the subnegotiation.
        {{.bits_per_second = 255, .parity = 'S'},
         "FF FA 2C 01 00 00 00 FF FF FF F0 FF FA 2C 02 08 FF F0 FF FA 2C 03 05 FF F0 "
         "FF FA 2C 04 01 FF F0"},
        // Divisor 0 sets no rate (a rate of 0 would ask the server for its own).
        {{.bits_per_second = 0}, "FF FA 2C 02 08 FF F0 FF FA 2C 03 01 FF F0 FF FA 2C 04 01 FF F0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(pc::com_port_settings(c.params)), c.bytes) << c.params.bits_per_second;
    }
}

// Both lines are sent at every call, even if only one differs: the first argument picks 08 or 09,
// the second 0B or 0C.
TEST(TelnetCodec, ModemLinesPurgeAndOpeningAreTheirExactBytes) {
    EXPECT_EQ(hex(pc::com_port_modem_lines(false, false)),
              "FF FA 2C 05 09 FF F0 FF FA 2C 05 0C FF F0");
    EXPECT_EQ(hex(pc::com_port_modem_lines(true, false)),
              "FF FA 2C 05 08 FF F0 FF FA 2C 05 0C FF F0");
    EXPECT_EQ(hex(pc::com_port_modem_lines(false, true)),
              "FF FA 2C 05 09 FF F0 FF FA 2C 05 0B FF F0");
    EXPECT_EQ(hex(pc::com_port_modem_lines(true, true)),
              "FF FA 2C 05 08 FF F0 FF FA 2C 05 0B FF F0");
    EXPECT_EQ(hex(pc::com_port_purge_input()), "FF FA 2C 0C 01 FF F0");
    // FB offers and FD asks. Options 00 and 03 are wanted in both directions, so each appears
    // twice; 2C is only offered, since the port is at the server's end.
    EXPECT_EQ(hex(pc::telnet_opening()), "FF FB 00 FF FD 00 FF FB 03 FF FD 03 FF FB 2C");
}

// Seven bytes go in and nine come out. FE, FD, F0 and FA mean a command only after an FF, so they
// pass single.
TEST(TelnetCodec, OnlyTheDataByteFFIsDoubled) {
    TelnetBytes out;
    for (const std::uint8_t b : {0x00, 0xFE, 0xFF, 0xFD, 0xF0, 0xFA, 0xFF}) pc::append_data(out, b);
    EXPECT_EQ(hex(out), "00 FE FF FF FD F0 FA FF FF");
}

// What the decoder made of a stream: the data, and one line per command or subnegotiation.
struct Decoded {
    // Data and events are kept apart, so a test sees the order within each but not how the two
    // were interleaved.
    TelnetBytes data;
    // A negotiation reads "FB 03", verb then option; a subnegotiation reads "SB 2C [6B 30]", with
    // the payload in brackets.
    std::vector<std::string> events;
};

// The decoder belongs to the caller and keeps its state between calls, so a command begun at the
// end of one stream is finished by the next.
Decoded decode(const TelnetBytes& stream, TelnetDecoder& decoder) {
    Decoded out;
    for (const std::uint8_t b : stream) {
        // The accessors describe the byte just taken, so their results are copied out before the
        // next take.
        switch (decoder.take(b)) {
            case TelnetDecoder::Kind::data:
                out.data.push_back(decoder.data());
                break;
            case TelnetDecoder::Kind::negotiation:
                out.events.push_back(hex({decoder.verb(), decoder.option()}));
                break;
            // The braces limit the scope of sub; without them the jump to the next case label
            // would cross its initialization and not compile.
            case TelnetDecoder::Kind::subnegotiation: {
                const auto sub = decoder.subnegotiation();
                out.events.push_back("SB " + hex({decoder.option()}) + " [" +
                                     hex(TelnetBytes(sub.begin(), sub.end())) + "]");
                break;
            }
            // Bytes in the middle of a command end here: of FF FB 03, the first two give nothing
            // and the third completes the negotiation.
            case TelnetDecoder::Kind::nothing:
                break;
        }
    }
    return out;
}

// Lets the tables list plain integers. The cast keeps the low eight bits, so a value above 0xFF
// would be cut silently.
TelnetBytes bytes(std::initializer_list<int> values) {
    TelnetBytes out;
    for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(TelnetCodec, CommandsAndSubnegotiationsNeverReachTheDataSplitAtAnyByte) {
    struct Case {
        const char* name;
        TelnetBytes stream;
        TelnetBytes data;
        std::vector<std::string> events;
    };
    // The payload is 00 and then max_subnegotiation bytes, one more than is kept. The closing 0x41
    // must still arrive as data, which proves that the decoder finds the end of what it drops.
    const TelnetBytes long_sub = [] {
        TelnetBytes s = bytes({0xFF, 0xFA, 0x2C, 0x00});  // a signature far too long
        s.insert(s.end(), pc::max_subnegotiation, 'x');
        s.insert(s.end(), {0xFF, 0xF0, 0x41});
        return s;
    }();
    // In the doubled FF case the run FF FF FF F0 splits as a pair, one payload byte, and then the
    // end mark. A decoder that looked only for FF F0 would keep one FF too many.
    const Case cases[] = {
        {"a reply between negotiations",
         bytes({0xFF, 0xFB, 0x03, 0xFE, 0xFE, 0xE0, 0xFF, 0xFD, 0x2C, 0x9E, 0xFD}),
         bytes({0xFE, 0xFE, 0xE0, 0x9E, 0xFD}),
         {"FB 03", "FD 2C"}},
        {"a doubled FF is one data byte",
         bytes({0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}),
         bytes({0x01, 0xFF, 0x02, 0xFF, 0xFF}),
         {}},
        {"a notification inside a reply",
         bytes({0xFE, 0xFE, 0xFF, 0xFA, 0x2C, 0x6B, 0x30, 0xFF, 0xF0, 0xE0, 0xFD}),
         bytes({0xFE, 0xFE, 0xE0, 0xFD}),
         {"SB 2C [6B 30]"}},
        {"FF doubled inside a subnegotiation",
         bytes({0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xF0, 0x0D}),
         bytes({0x0D}),
         {"SB 2C [65 00 00 00 FF]"}},
        {"NOP, GA and a stray SE carry nothing",
         bytes({0xFF, 0xF1, 0x31, 0xFF, 0xF9, 0x32, 0xFF, 0xF0, 0x33}),
         bytes({0x31, 0x32, 0x33}),
         {}},
        {"a subnegotiation cut short by a command is dropped, the command kept",
         bytes({0xFF, 0xFA, 0x2C, 0x6A, 0x01, 0xFF, 0xFD, 0x00, 0x44}),
         bytes({0x44}),
         {"FD 00"}},
        {"a subnegotiation of the longest length kept",
         [] {
             TelnetBytes s = bytes({0xFF, 0xFA, 0x2C});
             // Exactly at the limit: the option byte 2C does not count towards it, only what
             // follows.
             s.insert(s.end(), pc::max_subnegotiation, 0x20);
             s.insert(s.end(), {0xFF, 0xF0});
             return s;
         }(),
         {},
         {"SB 2C [" + hex(TelnetBytes(pc::max_subnegotiation, 0x20)) + "]"}},
        {"a longer one is dropped whole", long_sub, bytes({0x41}), {}},
        {"data bytes that look like commands outside an IAC",
         bytes({0xFB, 0xFA, 0xF0, 0xFD, 0xFE}),
         bytes({0xFB, 0xFA, 0xF0, 0xFD, 0xFE}),
         {}},
    };
    for (const Case& c : cases) {
        // Both ends are included: at 0 the first read is empty, at the full size the second is, so
        // the unsplit stream is tested too.
        for (std::size_t split = 0; split <= c.stream.size(); ++split) {
            // The same decoder across two reads, split at every byte.
            TelnetDecoder decoder;
            // The two calls must stay separate statements in this order, because the second starts
            // from the state the first leaves in the decoder.
            Decoded first =
                decode(TelnetBytes(c.stream.begin(), c.stream.begin() + split), decoder);
            const Decoded second =
                decode(TelnetBytes(c.stream.begin() + split, c.stream.end()), decoder);
            first.data.insert(first.data.end(), second.data.begin(), second.data.end());
            first.events.insert(first.events.end(), second.events.begin(), second.events.end());
            EXPECT_EQ(hex(first.data), hex(c.data)) << c.name << ", split at " << split;
            EXPECT_EQ(first.events, c.events) << c.name << ", split at " << split;
        }
    }
}

// The opening is never sent here, so a new TelnetOptions must already count its requests as made.
// That is why DO 00 (FF FD 00) gets no answer: it agrees to an offer, and replying to agreement
// could loop for ever.
TEST(TelnetCodec, WeTakeBinarySuppressGoAheadAndTheComPortOptionAndRefuseTheRest) {
    struct Case {
        const char* name;
        TelnetBytes from_server;
        const char* answer;
    };
    // Direction matters: 2C is accepted when the server asks us to perform it, but its own offer
    // is refused with FE 2C. In the last case FC 00 turns our request down silently, so the later
    // FB 00 is a new offer and earns FD 00.
    const Case cases[] = {
        // ser2net's own opening: only its offer to echo needs an answer.
        {"ser2net's opening",
         bytes({0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x01, 0xFF, 0xFE,
                0x01, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x2C}),
         "FF FE 01"},
        {"agreeing twice is answered once", bytes({0xFF, 0xFD, 0x00, 0xFF, 0xFD, 0x00}), ""},
        {"an option we do not perform", bytes({0xFF, 0xFD, 0x18, 0xFF, 0xFD, 0x01}),
         "FF FC 18 FF FC 01"},
        {"the server offering the com port itself", bytes({0xFF, 0xFB, 0x2C}), "FF FE 2C"},
        {"a refusal of what we asked needs no answer", bytes({0xFF, 0xFC, 0x03, 0xFF, 0xFE, 0x00}),
         ""},
        {"switching off what was on is acknowledged",
         bytes({0xFF, 0xFD, 0x00, 0xFF, 0xFE, 0x00, 0xFF, 0xFB, 0x03, 0xFF, 0xFC, 0x03}),
         "FF FC 00 FF FE 03"},
        {"on again after off", bytes({0xFF, 0xFC, 0x00, 0xFF, 0xFB, 0x00}), "FF FD 00"},
    };
    for (const Case& c : cases) {
        TelnetDecoder decoder;
        pc::TelnetOptions options;
        TelnetBytes answer;
        for (const std::uint8_t b : c.from_server) {
            if (decoder.take(b) == TelnetDecoder::Kind::negotiation) {
                // Answers are appended, so a case with two refusals expects both in a row, in the
                // order the server asked.
                options.answer(decoder.verb(), decoder.option(), answer);
            }
        }
        EXPECT_EQ(hex(answer), c.answer) << c.name;
    }
}

}  // namespace

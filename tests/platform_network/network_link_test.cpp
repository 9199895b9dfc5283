// The link to a serial server against a server the test plays on loopback.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fake_server.hpp"
#include "platform/exit_reports.hpp"
#include "platform/network/network_link.hpp"
#include "platform/network/telnet_codec.hpp"

namespace {

using namespace network_test;
using Bytes = std::vector<std::uint8_t>;

pc::NetworkAddress address_of(const std::string& url) {
    return *pc::parse_network_address(url);
}

// Connects, waiting at most two seconds.
bool connect(pc::NetworkLink& link) {
    const std::int64_t until = now() + 2'000'000'000;
    while (!link.ensure_open(now())) {
        if (now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every byte the receive buffer holds, taken.
Bytes taken(pc::ReceiveBuffer& buffer) {
    Bytes got;
    while (buffer.ready()) got.push_back(buffer.take());
    return got;
}

// The data bytes the link takes from the socket until `count` have come or two seconds passed.
Bytes data_from(pc::NetworkLink& link, std::size_t count) {
    pc::ReceiveBuffer buffer;
    const std::int64_t until = now() + 2'000'000'000;
    while (buffer.size() < count && link.is_open() && now() < until) {
        if (link.pull(buffer, now()) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return taken(buffer);
}

TEST(NetworkLink, AtEveryConnectionTheNegotiationSettingsModemLinesAndPurgeGoOutUnasked) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("rfc2217://127.0.0.1:" + server.port()), "COM1", 1);
    const pc::LineParams rate{.bits_per_second = 300};
    link.configure(rate, now());
    link.set_modem_lines(false, false, now());
    const Bytes expected =
        concat({pc::telnet_opening(), pc::com_port_settings(rate),
                pc::com_port_modem_lines(false, false), pc::com_port_purge_input()});
    for (int connection = 1; connection <= 2; ++connection) {
        ASSERT_TRUE(connect(link)) << connection;
        ASSERT_TRUE(server.accept());
        EXPECT_EQ(server.read(expected.size()), expected) << "connection " << connection;
        link.send(0xFF, now());
        link.send(0x0D, now());
        link.deliver(now());
        EXPECT_EQ(server.read(3), (Bytes{0xFF, 0xFF, 0x0D})) << "0xFF doubled";
        server.drop_client();  // a pulled cable: the next use connects again
        pc::ReceiveBuffer ignored;
        for (int i = 0; i < 2000 && link.is_open(); ++i) {
            link.pull(ignored, now());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_FALSE(link.is_open()) << "the drop is noticed";
    }
    EXPECT_EQ(link.opens(), 2);
}

TEST(NetworkLink, AChangeOfSettingsOrModemLinesIsSentAtOnce) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("rfc2217://127.0.0.1:" + server.port()), "COM1", 1);
    ASSERT_TRUE(connect(link));
    ASSERT_TRUE(server.accept());
    const Bytes opening = concat({pc::telnet_opening(), pc::com_port_purge_input()});
    ASSERT_EQ(server.read(opening.size()), opening) << "nothing programmed yet: no settings";
    const pc::LineParams rate{.bits_per_second = 19200};
    link.configure(rate, now());
    link.set_modem_lines(true, false, now());
    const Bytes change =
        concat({pc::com_port_settings(rate), pc::com_port_modem_lines(true, false)});
    EXPECT_EQ(server.read(change.size()), change);
}

TEST(NetworkLink, TheServersCommandsNeverReachTheDataWhereverTheReadsSplitThem) {
    // A reply with an offer to echo, a notification and a doubled FF inside it.
    const Bytes stream = {0xFE, 0xFE, 0xFF, 0xFB, 0x01, 0xE0, 0xFF, 0xFA, 0x2C,
                          0x6B, 0x00, 0xFF, 0xF0, 0x9E, 0xFF, 0xFF, 0xFD};
    const Bytes data = {0xFE, 0xFE, 0xE0, 0x9E, 0xFF, 0xFD};
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("rfc2217://127.0.0.1:" + server.port()), "COM1", 1);
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        ASSERT_TRUE(connect(link));
        ASSERT_TRUE(server.accept());
        server.read_all(20);
        pc::ReceiveBuffer buffer;
        server.write(Bytes(stream.begin(), stream.begin() + split));
        // The first part is read on its own before the rest is sent.
        const std::int64_t until = now() + 1'000'000'000;
        std::size_t read = 0;
        while (read < split && now() < until) read += link.pull(buffer, now());
        Bytes got = taken(buffer);
        server.write(Bytes(stream.begin() + split, stream.end()));
        const Bytes rest = data_from(link, data.size() - got.size());
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, data) << "split at " << split;
        EXPECT_EQ(server.read_all(20), (Bytes{0xFF, 0xFE, 0x01})) << "the offer to echo is refused";
        server.drop_client();
        while (link.is_open()) link.pull(buffer, now());
    }
}

TEST(NetworkLink, ARawSocketCarriesBytesAsTheyAre) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("socket://127.0.0.1:" + server.port()), "COM1", 1);
    link.configure({.bits_per_second = 9600}, now());
    link.set_modem_lines(true, true, now());
    ASSERT_TRUE(connect(link));
    ASSERT_TRUE(server.accept());
    link.send(0xFF, now());
    link.send(0xFA, now());
    link.deliver(now());
    EXPECT_EQ(server.read_all(50), (Bytes{0xFF, 0xFA})) << "no negotiation, nothing doubled";
    server.write({0xFF, 0xFB, 0x01, 0xFD});
    EXPECT_EQ(data_from(link, 4), (Bytes{0xFF, 0xFB, 0x01, 0xFD}));
}

TEST(NetworkLink, APortNobodyListensOnOrAnUnknownNameIsAReasonAtExit) {
    struct Case {
        std::string url;
        std::string reason;
    };
    const std::string port = closed_port();
    const Case cases[] = {
        {"rfc2217://127.0.0.1:" + port, "Connection refused"},
        {"socket://[::1]:" + port, "Connection refused"},
        {"rfc2217://nosuch.invalid:2001", "Name or service not known"},
        {"rfc2217://shack", "not a network port: HOST:PORT expected, PORT 1 to 65535"},
        {"tcp://shack:2001",
         "unknown scheme tcp://: rfc2217://HOST:PORT (RFC 2217) or socket://HOST:PORT (raw TCP)"},
    };
    for (const Case& c : cases) {
        pc::take_exit_reports();
        pc::NetworkLink link(address_of(c.url), "COM1 (" + c.url + ")", 1);
        std::vector<std::string> reports;
        const std::int64_t until = now() + 5'000'000'000;
        while (reports.empty() && now() < until) {
            EXPECT_FALSE(link.ensure_open(now())) << c.url;
            reports = pc::take_exit_reports();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(reports, std::vector<std::string>{"COM1 (" + c.url + "): " + c.reason});
    }
}

// ser2net turns a client away with a text of its own and closes at once: that text is the
// reason. A server that answered our COM-PORT-OPTION commands, or sent bytes that are no text,
// served the port, and its closing is a lost connection.
TEST(NetworkLink, AServersRefusalTextIsTheReason) {
    using namespace pc::telnet;
    const Bytes ser2net_opening = {IAC, WILL, SUPPRESS_GO_AHEAD,
                                   IAC, DO,   SUPPRESS_GO_AHEAD,
                                   IAC, WILL, 1,
                                   IAC, DONT, 1,
                                   IAC, DO,   BINARY,
                                   IAC, WILL, BINARY,
                                   IAC, DO,   COM_PORT_OPTION};
    const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
    const auto joined = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Bytes baud_answer = {IAC, SB, COM_PORT_OPTION, 101, 0, 0, 0x25, 0x80, IAC, SE};
    struct Case {
        const char* scheme;
        Bytes sent;
        std::string reason;
    };
    const Case cases[] = {
        {"rfc2217", joined(ser2net_opening, text("Port already in use\r\n")),
         "the server says: Port already in use"},
        {"socket", text("Port's device\r\n already in use\r\n"),
         "the server says: Port's device already in use"},
        {"rfc2217", joined(baud_answer, text("bye\r\n")), "connection lost: closed by the server"},
        {"socket", {0xFE, 0xFE, 0xE0, 0x9E, 0xFD}, "connection lost: closed by the server"},
    };
    for (const Case& c : cases) {
        FakeServer server;
        ASSERT_TRUE(server.ok());
        const std::string label = std::string("COM1 (") + c.scheme + "://127.0.0.1)";
        pc::NetworkLink link(address_of(std::string(c.scheme) + "://127.0.0.1:" + server.port()),
                             label, 1);
        ASSERT_TRUE(connect(link));
        ASSERT_TRUE(server.accept());
        server.read_all(50);
        server.write(c.sent);
        server.drop_client();
        data_from(link, 1000);
        EXPECT_FALSE(link.is_open()) << c.reason;
        const std::string report = pc::exit_report(label);
        EXPECT_EQ(report, label + ": " + c.reason);
        pc::take_exit_reports();
    }
}

// ser2net closes at once with our opening unread, so its kernel resets the connection. The
// reset can come before the program reads the text, and the program's next write then fails
// on it: the text is still in the socket, and it is the reason.
TEST(NetworkLink, ARefusalTextOvertakenByTheResetIsStillTheReason) {
    for (const char* scheme : {"rfc2217", "socket"}) {
        FakeServer server;
        ASSERT_TRUE(server.ok());
        const std::string label = std::string("COM1 (") + scheme + ")";
        pc::NetworkLink link(address_of(std::string(scheme) + "://127.0.0.1:" + server.port()),
                             label, 1);
        ASSERT_TRUE(connect(link));
        ASSERT_TRUE(server.accept());
        link.send(0xFE, now());  // left unread by the server, as ser2net leaves our opening
        link.deliver(now());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string said = "Port already in use\r\n";
        server.write(Bytes(said.begin(), said.end()));
        server.drop_client();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reset is in
        link.send(0xFE, now());
        link.deliver(now());
        EXPECT_FALSE(link.is_open()) << scheme;
        EXPECT_EQ(pc::take_exit_reports(),
                  std::vector<std::string>{label + ": the server says: Port already in use"})
            << scheme;
    }
}

// Raw TCP cannot carry the rate: while the connection is fine, the exit says what to set on
// the server, the rate the program set last.
TEST(NetworkLink, ARawSocketsReasonIsTheRateToSetOnTheServer) {
    pc::take_exit_reports();
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("socket://127.0.0.1:" + server.port()), "COM1", 1);
    link.configure({.bits_per_second = 9600}, now());
    ASSERT_TRUE(connect(link));
    EXPECT_EQ(pc::exit_report("COM1"),
              "COM1: raw TCP carries no line settings: set 9600 8N1 on the server");
    link.configure({.bits_per_second = 300, .data_bits = 8, .parity = 'N', .stop_bits = 2}, now());
    EXPECT_EQ(pc::take_exit_reports(),
              std::vector<std::string>{
                  "COM1: raw TCP carries no line settings: set 300 8N2 on the server"});
}

// A server that refuses, or a name nobody knows, is tried again no sooner than every half
// second: a program at work asks at every status loop, and each try is a connect and a lookup.
TEST(NetworkLink, ARefusedOrUnknownServerIsTriedAgainOnlyEveryHalfSecond) {
    struct Case {
        std::string url;
        int fewest;  // tries in five seconds (at 0, 0.5, ... 4.5 s: ten at most)
    };
    const Case cases[] = {
        {"rfc2217://127.0.0.1:" + closed_port(), 2},
        {"rfc2217://nosuch.invalid:2001", 1},  // a lookup may take its time
    };
    constexpr std::int64_t step = 5'000'000;      // the program asks every 5 ms
    constexpr std::int64_t span = 5'000'000'000;  // of five seconds, on the link's clock
    for (const Case& c : cases) {
        pc::take_exit_reports();
        pc::NetworkLink link(address_of(c.url), "COM1 (" + c.url + ")", 1);
        int tries = 0;  // each failed try tells its reason anew
        for (std::int64_t at = 0; at < span; at += step) {
            EXPECT_FALSE(link.ensure_open(at)) << c.url;
            if (!pc::take_exit_reports().empty()) ++tries;
            std::this_thread::sleep_for(std::chrono::microseconds(500));  // for the resolver
        }
        EXPECT_LE(tries, 10) << c.url;
        EXPECT_GE(tries, c.fewest) << c.url;
    }
}

// A connection that proved good (a second up) and then drops is a pulled cable: the next use
// connects again at once, with no time passing on the link's clock; only a server that ends a
// connection sooner, as a refusal, waits the half second (above).
TEST(NetworkLink, AGoodConnectionThatDropsIsMadeAgainAtOnce) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    pc::NetworkLink link(address_of("socket://127.0.0.1:" + server.port()), "COM1 (socket)", 1);
    ASSERT_TRUE(connect(link));
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(link.ensure_open(now() + 1'100'000'000)) << "up for more than a second";
    server.drop_client();
    data_from(link, 1);
    ASSERT_FALSE(link.is_open());
    const std::int64_t dropped = now();
    bool again = false;
    for (const std::int64_t until = dropped + 2'000'000'000; !again && now() < until;) {
        again = link.ensure_open(dropped);
        if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(again);
    EXPECT_TRUE(server.accept());
    EXPECT_EQ(link.opens(), 2);
    pc::take_exit_reports();
}

}  // namespace

// A COM port on a network port, reached through its registers as the programs reach it.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fake_server.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/exit_reports.hpp"
#include "platform/network/telnet_codec.hpp"
#include "platform_line/com_fixture.hpp"

namespace {

using namespace network_test;
using uart_test::com1;
using uart_test::wait_for;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t long_wait = 500000;  // about 1 s of status reads

// COM1 on a network port (through HALVERN_COM1), traced into a file of its own.
struct NetworkPort {
    explicit NetworkPort(const std::string& url)
        : trace(std::filesystem::temp_directory_path() /
                ("halvern-network-trace-" + std::to_string(::getpid()))) {
        std::filesystem::remove(trace);
        ::setenv("HALVERN_COM1", url.c_str(), 1);
        ::setenv("HALVERN_TRACE", trace.c_str(), 1);
        pc::reset_uarts();
        pc::take_exit_reports();
    }
    ~NetworkPort() {
        pc::reset_uarts();
        ::unsetenv("HALVERN_COM1");
        ::unsetenv("HALVERN_TRACE");
        std::filesystem::remove(trace);
    }
    NetworkPort(const NetworkPort&) = delete;
    NetworkPort& operator=(const NetworkPort&) = delete;

    std::string trace_text() const {
        std::ifstream in(trace);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path trace;
};

// What goes out at every connection of a line programmed at `bps`.
Bytes opening_at(std::uint32_t bps) {
    return concat({pc::telnet_opening(), pc::com_port_settings({.bits_per_second = bps}),
                   pc::com_port_modem_lines(false, false), pc::com_port_purge_input()});
}

// A request as the programs send it, and the first status reads of the wait for the reply.
void send(const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
        ASSERT_TRUE(wait_for(com1, pc::LSR_THRE, long_wait));
        pc::outportb(com1, b);
    }
    wait_for(com1, pc::LSR_DR, 100);
}

Bytes receive_while_polling(std::size_t count) {
    Bytes got;
    while (got.size() < count && wait_for(com1, pc::LSR_DR, long_wait)) {
        got.push_back(pc::inportb(com1));
    }
    return got;
}

TEST(NetworkLine, AnExchangeThroughTheRegistersCarriesDataOnlyAndItsRate) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    NetworkPort port("rfc2217://127.0.0.1:" + server.port());
    uart_test::program_port(com1, 384);  // 300 bps: the rate travels
    pc::inportb(com1);  // the exchange's flush read: the connection is made for its request
    send({0xFE, 0xFE, 0x9E, 0xE0, 0xFF, 0xFD});
    ASSERT_TRUE(server.accept());
    const Bytes opening = opening_at(300);
    EXPECT_EQ(server.read(opening.size()), opening);
    EXPECT_EQ(server.read(7), (Bytes{0xFE, 0xFE, 0x9E, 0xE0, 0xFF, 0xFF, 0xFD}));
    // The server's own opening and a notification in the middle of the reply.
    server.write({0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x00, 0xFE, 0xFE, 0xFF, 0xFA,
                  0x2C, 0x6B, 0x30, 0xFF, 0xF0, 0xE0, 0x9E, 0xFF, 0xFF, 0xFD});
    EXPECT_EQ(receive_while_polling(6), (Bytes{0xFE, 0xFE, 0xE0, 0x9E, 0xFF, 0xFD}));
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30000)) << "no command became a data byte";
    // At 300 bps a burst ends after two byte times (67 ms), longer than the wait above: the
    // trace is read once the port is let go, which writes the line still open.
    pc::reset_uarts();
    const std::string trace = port.trace_text();
    EXPECT_NE(trace.find("COM1 # connected to 127.0.0.1 port " + server.port() + "\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("COM1 > FE FE 9E E0 FF FD  |......|"), std::string::npos) << trace;
    EXPECT_NE(trace.find("COM1 < FE FE E0 9E FF FD  |......|"), std::string::npos) << trace;
}

TEST(NetworkLine, ADroppedConnectionIsAPulledCableAndTheNextExchangeConnectsAgain) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    NetworkPort port("rfc2217://127.0.0.1:" + server.port());
    uart_test::program_port(com1, 12);
    pc::inportb(com1);  // an exchange's flush read: the connection is made for its request
    send({0x7F});
    ASSERT_TRUE(server.accept());
    const Bytes opening = opening_at(9600);
    ASSERT_EQ(server.read(opening.size() + 1), concat({opening, {0x7F}}));
    server.write({0x01, 0x02});
    server.drop_client();
    EXPECT_EQ(receive_while_polling(2), (Bytes{0x01, 0x02})) << "what came before the drop";
    EXPECT_FALSE(wait_for(com1, pc::LSR_DR, 30000)) << "the drop is a silent line";
    // A connection ended this soon is tried again half a second later, as a refused one.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    send({0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD});  // the next exchange
    ASSERT_TRUE(server.accept()) << "no new connection";
    EXPECT_EQ(server.read(opening.size()), opening) << "the settings again";
    server.write({0xFE, 0xFD});
    send({0xFE});
    EXPECT_EQ(receive_while_polling(2), (Bytes{0xFE, 0xFD}));
    const std::string trace = port.trace_text();
    EXPECT_NE(trace.find("COM1 # connection lost: closed by the server\n"), std::string::npos)
        << trace;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    wait_for(com1, pc::LSR_DR, 100);
    EXPECT_TRUE(pc::take_exit_reports().empty())
        << "the loss is no longer told once the new connection has lasted";
}

// A port let go at a key wait connects again at the next exchange (the server answers at once,
// as ser2net does), its socket most likely under the number the last one had: the first reply wakes
// the told wait as it comes, not when the wait's block reaches its limit.
TEST(NetworkLine, TheFirstReplyAfterAConnectionMadeAgainWakesTheWait) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    NetworkPort port("rfc2217://127.0.0.1:" + server.port());
    uart_test::program_port(com1, 12);
    const Bytes opening = opening_at(9600);
    // One request byte; its one-byte reply 10 ms after it came; from that reply to data ready.
    const auto heard_after = [&] {
        std::atomic<std::int64_t> replied{0};
        std::thread far_end([&] {
            if (!server.accept()) return;
            server.write({pc::telnet::IAC, pc::telnet::WILL, pc::telnet::SUPPRESS_GO_AHEAD});
            if (server.read(opening.size() + 1).size() != opening.size() + 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            replied = now();
            server.write({0x5A});
        });
        pc::inportb(com1);  // the exchange's flush read: the connection is made for its request
        send({0x7F});
        pc::expect_status_reads(com1 + uart_test::lsr, long_wait);
        const bool ready = wait_for(com1, pc::LSR_DR, long_wait);
        const std::int64_t heard = now();
        far_end.join();
        EXPECT_TRUE(ready);
        EXPECT_EQ(pc::inportb(com1), 0x5A);
        return heard - replied.load();
    };
    EXPECT_LT(heard_after(), 40'000'000);
    pc::let_go_of_ports();
    EXPECT_LT(heard_after(), 40'000'000) << "connected again: heard within a few ms";
}

// A listener whose backlog holds one connection. Full (one connection never taken), a further
// connect to it stays under way (its SYN is dropped) until `release` takes that one, and
// completes at the SYN's first retransmission, a second after it began.
struct Backlog {
    explicit Backlog(bool full) : filler(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (!full) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(std::stoi(server.port())));
        filled = server.ok() && ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Backlog() { ::close(filler); }
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;
    bool release() { return server.accept(); }

    FakeServer server{0};
    int filler;
    bool filled = false;
};

// The programs' wait for a status bit, its poll limit told as they tell it.
bool told_wait(std::uint8_t bit, std::uint32_t limit) {
    pc::expect_status_reads(com1 + pc::LSR, limit);
    return wait_for(com1, bit, limit);
}

// A connection that takes longer than the instrument's time-outs, as through a tunnel or a
// mobile link: the connect itself (socket://, a SYN retransmitted after a second), or the
// server's first answer (rfc2217://, a tunnel's far end connected 200 ms after its near end).
// The first request waits for it, then its attempt runs as on a local port: one request, its
// reply within 60 ms of status reads.
TEST(NetworkLine, TheFirstRequestWaitsForASlowConnectionNotItsAttempts) {
    using namespace pc::telnet;
    for (const char* scheme : {"rfc2217", "socket"}) {
        const bool telnet = std::string(scheme) == "rfc2217";
        Backlog slow(!telnet);
        ASSERT_TRUE(slow.server.ok() && slow.filled != telnet);
        NetworkPort port(std::string(scheme) + "://127.0.0.1:" + slow.server.port());
        Bytes request_seen;
        std::thread server([&] {
            if (!telnet) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                slow.release();  // ours connects at its SYN's retransmission
            }
            if (!slow.server.accept(3000)) return;
            if (telnet) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                slow.server.write({IAC, WILL, SUPPRESS_GO_AHEAD});
                slow.server.read(opening_at(9600).size());
            }
            request_seen = slow.server.read(2);
            slow.server.write({0x7F, 0x0D});
            slow.server.read_all(200);
        });
        uart_test::program_port(com1, 12);
        pc::inportb(com1);  // the exchange's flush read: the connection is made for its request
        EXPECT_TRUE(told_wait(pc::LSR_THRE, 30000)) << scheme;
        pc::outportb(com1, 0x7F);
        EXPECT_TRUE(told_wait(pc::LSR_THRE, 30000)) << scheme;
        pc::outportb(com1, 0x0D);
        Bytes reply;
        while (reply.size() < 2 && told_wait(pc::LSR_DR, 30000)) reply.push_back(pc::inportb(com1));
        EXPECT_EQ(reply, (Bytes{0x7F, 0x0D})) << scheme << ": the reply within its time-out";
        server.join();
        EXPECT_EQ(request_seen, (Bytes{0x7F, 0x0D})) << scheme;
    }
}

// A connect that never completes holds the first request for the connection's bound of 3 s,
// then fails as timed out: the attempts find a port with nothing attached, and the reason is
// told.
TEST(NetworkLine, AConnectThatNeverCompletesEndsAtItsBoundWithItsReason) {
    Backlog never(true);
    ASSERT_TRUE(never.filled);
    const std::string url = "rfc2217://127.0.0.1:" + never.server.port();
    NetworkPort port(url);
    const auto start = std::chrono::steady_clock::now();
    uart_test::program_port(com1, 12);
    pc::inportb(com1);  // an exchange begins: the connection is made for it
    EXPECT_TRUE(told_wait(pc::LSR_THRE, 30000)) << "a port with nothing attached";
    pc::outportb(com1, 0x7F);
    EXPECT_FALSE(told_wait(pc::LSR_DR, 30000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2500)) << "the connection was not waited for";
    EXPECT_LT(took, std::chrono::milliseconds(4500)) << "the wait outlasted its bound";
    EXPECT_EQ(pc::exit_report("COM1 (" + url + ")"), "COM1 (" + url + "): Connection timed out");
}

TEST(NetworkLine, ARawSocketsRateIsForTheServerAndTheTraceSaysSo) {
    FakeServer server;
    ASSERT_TRUE(server.ok());
    NetworkPort port("socket://127.0.0.1:" + server.port());
    uart_test::program_port(com1, 6);
    pc::inportb(com1);
    send({0x0D, 0xFF});
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server.read_all(50), (Bytes{0x0D, 0xFF})) << "the bytes and nothing else";
    const std::string trace = port.trace_text();
    EXPECT_NE(trace.find("COM1 # raw TCP carries no line settings: set 19200 8N1 on the server"),
              std::string::npos)
        << trace;
}

}  // namespace

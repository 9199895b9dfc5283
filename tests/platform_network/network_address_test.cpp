// HALVERN_COMn values that name a serial server, and the ones that do not.
#include <gtest/gtest.h>

#include "platform/network/network_address.hpp"

namespace {

using pc::NetworkProtocol;

// There are three outcomes: no value for a device path, a value with an empty error for a usable
// address, and a value with an error text for a network address that is malformed.
TEST(NetworkAddress, HostAndPortOfEachFormAndTheValuesThatAreNone) {
    struct Case {
        const char* text;
        bool network;
        NetworkProtocol protocol;
        const char* host;
        const char* port;
        bool valid;
    };
    // Ports run from 1 to 65535, so 0 and 65536 are refused. An IPv6 host needs brackets, which
    // are dropped from the result while a zone such as %eth0 stays. The scheme is matched in
    // either case, but the host keeps its spelling. A path under /dev remains a device even with
    // :// in it, and an unknown scheme reports raw next to its error.
    const Case cases[] = {
        {"rfc2217://shack:2001", true, NetworkProtocol::rfc2217, "shack", "2001", true},
        {"socket://192.168.1.20:4001", true, NetworkProtocol::raw, "192.168.1.20", "4001", true},
        {"rfc2217://[::1]:7000", true, NetworkProtocol::rfc2217, "::1", "7000", true},
        {"socket://[fe80::1%eth0]:65535", true, NetworkProtocol::raw, "fe80::1%eth0", "65535",
         true},
        {"RFC2217://Shack.local:1", true, NetworkProtocol::rfc2217, "Shack.local", "1", true},
        {"rfc2217://shack", true, NetworkProtocol::rfc2217, "", "", false},
        {"rfc2217://shack:", true, NetworkProtocol::rfc2217, "", "", false},
        {"rfc2217://:2001", true, NetworkProtocol::rfc2217, "", "", false},
        {"rfc2217://shack:0", true, NetworkProtocol::rfc2217, "", "", false},
        {"rfc2217://shack:65536", true, NetworkProtocol::rfc2217, "", "", false},
        {"rfc2217://shack:20a1", true, NetworkProtocol::rfc2217, "", "", false},
        {"socket://::1:7000", true, NetworkProtocol::raw, "", "", false},
        {"socket://[::1]7000", true, NetworkProtocol::raw, "", "", false},
        {"socket://[::1:7000", true, NetworkProtocol::raw, "", "", false},
        {"socket://sh ack:7000", true, NetworkProtocol::raw, "", "", false},
        {"rfc2217://shack:2001/x", true, NetworkProtocol::rfc2217, "", "", false},
        {"/dev/ttyUSB0", false, NetworkProtocol::raw, "", "", false},
        {"rfc2217:/shack:2001", false, NetworkProtocol::raw, "", "", false},
        {"telnet://shack:23", true, NetworkProtocol::raw, "", "", false},
        {"tcp://shack:2001", true, NetworkProtocol::raw, "", "", false},
        {"/dev/serial/by-id/usb-FTDI_x://", false, NetworkProtocol::raw, "", "", false},
    };
    for (const Case& c : cases) {
        const auto address = pc::parse_network_address(c.text);
        // ASSERT, because the lines below read through the optional.
        ASSERT_EQ(address.has_value(), c.network) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->protocol, c.protocol) << c.text;
        EXPECT_EQ(address->error.empty(), c.valid) << c.text;
        // The host and port of a refused address are not compared; the empty strings in those rows
        // only fill the columns.
        if (!c.valid) continue;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
    }
}

// Another scheme is a mistake in the address, not a device: the reason names ours.
TEST(NetworkAddress, AnotherSchemeIsToldWhichTwoThereAre) {
    const auto address = pc::parse_network_address("tcp://shack:2001");
    ASSERT_TRUE(address);
    // Compared in full, since this text has to repeat the scheme that was typed and show both
    // accepted forms.
    EXPECT_EQ(address->error,
              "unknown scheme tcp://: rfc2217://HOST:PORT (RFC 2217) or socket://HOST:PORT (raw "
              "TCP)");
}

}  // namespace

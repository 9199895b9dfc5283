// Where a network port leads: the value of HALVERN_COMn when it names a serial server.
//
// Interface summary:
//   parse_network_address(text)   rfc2217://HOST:PORT (Telnet with the COM-PORT-OPTION) or
//                                 socket://HOST:PORT (raw TCP); HOST a name, an IPv4 address
//                                 or [IPv6]; PORT 1..65535. Anything else without a scheme
//                                 ("name://") is no network address (std::nullopt): a device
//                                 path.
//   NetworkAddress::error         set when the scheme was one of ours but the rest is not an
//                                 address, or the scheme is another ("tcp://": the error names
//                                 ours); the port then behaves as one that cannot be opened
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

enum class NetworkProtocol { rfc2217, raw };

struct NetworkAddress {
    NetworkProtocol protocol = NetworkProtocol::raw;
    std::string host;  // without the brackets of an IPv6 address
    std::string port;  // decimal digits, for getaddrinfo
    std::string error;
};

std::optional<NetworkAddress> parse_network_address(std::string_view text);

}  // namespace pc

/*
 * Splits a port name into protocol, host and port by its text alone; no host is looked up. The
 * known schemes are tried first, then the shape of a foreign one. A caller gets nullopt for text
 * that is no address, so it can be taken as a device path, and otherwise an address whose `error`
 * has to be looked at before its host and port are used.
 */
#include "platform/network/network_address.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace pc {
namespace {

struct Scheme {
    std::string_view prefix;
    NetworkProtocol protocol;
};

constexpr std::array<Scheme, 2> schemes = {{
    {"rfc2217://", NetworkProtocol::rfc2217},
    {"socket://", NetworkProtocol::raw},
}};

bool starts_with_folded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

bool valid_port(std::string_view port) {
    // At most five digits reach std::stoul, so it can neither throw nor overflow: 65536 is
    // converted and then refused by the range, 655360 is refused here.
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long value = std::stoul(std::string(port));
    return value >= 1 && value <= 65535;
}

// A host name or IPv4 address: letters, digits, '-', '.', '_'; nothing a resolver would take
// as something else.
bool valid_name(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
}

// An IPv6 address, a zone (%eth0) allowed.
bool valid_ipv6(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%';
    });
}

// HOST:PORT into `address`; false when it is not one.
bool split_host_port(std::string_view rest, NetworkAddress& address) {
    std::string_view host;
    std::string_view after;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return false;
        // For "[::1]:2001" `close` is 4, so the host is the 3 characters "::1" and `after` is
        // ":2001".
        host = rest.substr(1, close - 1);
        after = rest.substr(close + 1);
        if (!valid_ipv6(host)) return false;
    } else {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos) return false;
        host = rest.substr(0, colon);
        // The colon stays in `after`, as in the bracket branch, so one check serves both. An IPv6
        // address without brackets fails: "::1:2001" gives an empty host.
        after = rest.substr(colon);
        if (!valid_name(host)) return false;
    }
    if (after.empty() || after.front() != ':' || !valid_port(after.substr(1))) return false;
    // Written only once host and port have both passed, so a refused text leaves `address`
    // untouched.
    address.host = std::string(host);
    address.port = std::string(after.substr(1));
    return true;
}

// "tcp://", "telnet://": the scheme of an address that is none of ours, empty when the text is
// no address at all (a device path).
std::string_view other_scheme(std::string_view text) {
    const auto end = text.find("://");
    if (end == std::string_view::npos || end == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(text.front()))) return {};
    const bool scheme = std::all_of(text.begin(), text.begin() + end, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    // The 3 keeps the "://" in the result, which the error message shows.
    return scheme ? text.substr(0, end + 3) : std::string_view();
}

}  // namespace

std::optional<NetworkAddress> parse_network_address(std::string_view text) {
    for (const Scheme& scheme : schemes) {
        if (!starts_with_folded(text, scheme.prefix)) continue;
        NetworkAddress address;
        address.protocol = scheme.protocol;
        if (!split_host_port(text.substr(scheme.prefix.size()), address)) {
            address.error = "not a network port: HOST:PORT expected, PORT 1 to 65535";
        }
        return address;
    }
    if (const std::string_view scheme = other_scheme(text); !scheme.empty()) {
        NetworkAddress address;
        address.error = "unknown scheme " + std::string(scheme) +
                        ": rfc2217://HOST:PORT (RFC 2217) or socket://HOST:PORT (raw TCP)";
        return address;
    }
    return std::nullopt;
}

}  // namespace pc

/*
 * Turns the text of a listen address into its parts and back. The transport is told first: TCP and
 * TLS texts are split into host and port, and everything else is taken as the path of a local
 * socket. A text that can't be used gives an empty result and a reason in `error`.
 */
#include "listen_address.h"

#include <sys/un.h>

namespace hsmproxyd {

namespace {

bool splitHostPort(std::string_view rest, ListenAddress& address, std::string& error) {
    const hsmproxy::RpcHostPort parts = hsmproxy::rpcSplitHostPort(rest);
    if (parts.bracketUnclosed) {
        error = "missing ']' after the IPv6 host";
        return false;
    }
    if (parts.host.empty()) {
        error = "no host";
        return false;
    }
    const std::string& port = parts.port;
    if (!parts.hasPort || port.empty()) {
        error = "no port";
        return false;
    }
    // The order matters: std::stoul throws on text without digits and on overflow, so it sees only
    // one to five digits. "65535" passes, "65536" fails by value and "080000" by length.
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 ||
        std::stoul(port) > 65535) {
        error = "bad port";
        return false;
    }
    address.host = parts.host;
    address.port = port;
    return true;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error) {
    ListenAddress address;
    address.transport = hsmproxy::rpcAddressTransport(text);
    if (address.transport != Transport::local) {
        // The TCP prefix's length cuts off the TLS prefix as well, so the two must stay equally
        // long.
        if (!splitHostPort(text.substr(hsmproxy::kRpcTcpPrefix.size()), address, error)) {
            return std::nullopt;
        }
        return address;
    }
    if (text.empty()) {
        error = "empty address";
        return std::nullopt;
    }
    // One byte of sun_path is kept for the terminating null that Listener::open copies along; with
    // Linux's 108 bytes the longest path has 107.
    if (text.size() >= sizeof(sockaddr_un::sun_path)) {
        error = "local socket path longer than " +
                std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " characters";
        return std::nullopt;
    }
    address.path = std::string(text);
    return address;
}

std::string formatListenAddress(const ListenAddress& address) {
    if (address.transport == Transport::local) {
        return address.path;
    }
    std::string text(address.transport == Transport::tcp ? hsmproxy::kRpcTcpPrefix
                                                         : hsmproxy::kRpcTlsPrefix);
    // A colon in the host can only come from an IPv6 address, whose brackets were removed in
    // parsing: host "::1" with port "8080" becomes "[::1]:8080".
    if (address.host.find(':') != std::string::npos) {
        text += "[" + address.host + "]";
    } else {
        text += address.host;
    }
    return text + ":" + address.port;
}

}  // namespace hsmproxyd

/*
 * Sorts a remote address by its prefix into TCP, TLS or local, anything unmatched being local, and
 * splits the host and port text that follows such a prefix without checking either part.
 */
#include "hsmproxy/rpc/address.h"

namespace hsmproxy {

RpcTransport rpcAddressTransport(std::string_view address) {
    if (address.starts_with(kRpcTcpPrefix)) {
        return RpcTransport::tcp;
    }
    if (address.starts_with(kRpcTlsPrefix)) {
        return RpcTransport::tls;
    }
    return RpcTransport::local;
}

RpcHostPort rpcSplitHostPort(std::string_view rest) {
    RpcHostPort result;
    size_t portSeparator = std::string_view::npos;
    // Brackets keep the colons of an IPv6 host out of the port search: "[::1]:2345" gives host
    // "::1" and port "2345".
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        result.bracketUnclosed = close == std::string_view::npos;
        result.host = std::string(rest.substr(1, result.bracketUnclosed ? rest.npos : close - 1));
        if (!result.bracketUnclosed && rest.substr(close + 1).starts_with(':')) {
            portSeparator = close + 1;
        }
    } else {
        portSeparator = rest.find(':');
        result.host = std::string(rest.substr(0, portSeparator));
    }
    if (portSeparator != std::string_view::npos) {
        // "host:" sets hasPort with an empty port, unlike "host".
        result.port = std::string(rest.substr(portSeparator + 1));
        result.hasPort = true;
    }
    return result;
}

}  // namespace hsmproxy

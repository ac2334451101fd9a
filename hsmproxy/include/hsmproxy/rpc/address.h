// The address forms of the daemon, one grammar for both ends: a local stream socket path,
// "tcp://host:port" or "tls://host:port" (the prefixes compared case-sensitively), with an IPv6
// host in brackets. The module connects to it; the daemon listens on it and asks for more (a
// host, a port).
#pragma once

#include <string>
#include <string_view>

namespace hsmproxy {

enum class RpcTransport { local, tcp, tls };

inline constexpr std::string_view kRpcTcpPrefix = "tcp://";
inline constexpr std::string_view kRpcTlsPrefix = "tls://";
static_assert(kRpcTcpPrefix.size() == kRpcTlsPrefix.size());

RpcTransport rpcAddressTransport(std::string_view address);

struct RpcHostPort {
    std::string host;
    std::string port;
    bool hasPort = false;
    bool bracketUnclosed = false;  // "[" without its "]": all after it is the host
};

// `rest` is the address after its prefix: "host:port", "[v6]:port" or "host" (no port).
RpcHostPort rpcSplitHostPort(std::string_view rest);

}  // namespace hsmproxy

// The address forms of the daemon, one grammar for both ends: a local stream socket path,
// "tcp://host:port" or "tls://host:port" (the prefixes compared case-sensitively), with an IPv6
// host in brackets. The module connects to it; the daemon listens on it and asks for more (a
// host, a port).
#pragma once

#include <string>
#include <string_view>

namespace hsmproxy {

enum class rpc_transport { local, tcp, tls };

inline constexpr std::string_view kRpcTcpPrefix = "tcp://";
inline constexpr std::string_view kRpcTlsPrefix = "tls://";
static_assert(kRpcTcpPrefix.size() == kRpcTlsPrefix.size());

rpc_transport rpc_address_transport(std::string_view address);

struct rpc_host_port {
    std::string host;
    std::string port;
    bool has_port = false;
    bool bracket_unclosed = false;  // "[" without its "]": all after it is the host
};

// `rest` is the address after its prefix: "host:port", "[v6]:port" or "host" (no port).
rpc_host_port rpc_split_host_port(std::string_view rest);

}  // namespace hsmproxy

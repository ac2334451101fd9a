// The address forms the daemon listens on: the grammar of the module's socket setting
// (hsmproxy/rpc/address.h), where a listener also needs a host and a port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hsmproxy/rpc/address.h"

namespace hsmproxyd {

using Transport = hsmproxy::RpcTransport;

struct ListenAddress {
    Transport transport = Transport::local;
    std::string path;  // local
    std::string host;  // tcp, tls
    std::string port;  // tcp, tls; "0" picks a free port
};

// Empty result with `error` set when the text is not a usable address.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error);

// "tcp://host:port" with the brackets an IPv6 host needs, or the path itself.
std::string formatListenAddress(const ListenAddress& address);

}  // namespace hsmproxyd

// The address forms the daemon listens on, the same forms as the module's socket setting:
// a local socket path, "tcp://host:port", "tls://host:port", with an IPv6 host in brackets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hsmproxyd {

enum class Transport { local, tcp, tls };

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

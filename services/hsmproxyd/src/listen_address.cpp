#include "listen_address.h"

#include <sys/un.h>

namespace hsmproxyd {

namespace {

constexpr std::string_view kTcpPrefix = "tcp://";
constexpr std::string_view kTlsPrefix = "tls://";

bool splitHostPort(std::string_view rest, ListenAddress& address, std::string& error) {
    std::string_view host;
    std::string_view afterHost;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "missing ']' after the IPv6 host";
            return false;
        }
        host = rest.substr(1, close - 1);
        afterHost = rest.substr(close + 1);
    } else {
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        afterHost = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);
    }
    if (host.empty()) {
        error = "no host";
        return false;
    }
    if (!afterHost.starts_with(':') || afterHost.size() < 2) {
        error = "no port";
        return false;
    }
    const auto port = afterHost.substr(1);
    if (port.find_first_not_of("0123456789") != std::string_view::npos || port.size() > 5 ||
        std::stoul(std::string(port)) > 65535) {
        error = "bad port";
        return false;
    }
    address.host = std::string(host);
    address.port = std::string(port);
    return true;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string& error) {
    ListenAddress address;
    if (text.starts_with(kTcpPrefix) || text.starts_with(kTlsPrefix)) {
        address.transport = text.starts_with(kTcpPrefix) ? Transport::tcp : Transport::tls;
        if (!splitHostPort(text.substr(kTcpPrefix.size()), address, error)) {
            return std::nullopt;
        }
        return address;
    }
    if (text.empty()) {
        error = "empty address";
        return std::nullopt;
    }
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
    std::string text(address.transport == Transport::tcp ? kTcpPrefix : kTlsPrefix);
    if (address.host.find(':') != std::string::npos) {
        text += "[" + address.host + "]";
    } else {
        text += address.host;
    }
    return text + ":" + address.port;
}

}  // namespace hsmproxyd

/*
 * Splits HOST:PORT into its parts and builds the service URL from such parts. Brackets around an
 * IPv6 host are taken off on the way in and put back on the way out.
 */
#include "listen_address.h"

#include <charconv>

bool parseListenAddress(const std::string& text, TListenAddress& out) {
    // The last colon separates the port, since an IPv6 host has its own: [::1]:8080 gives [::1]
    // and 8080.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false;
    }
    int port = -1;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    // The number must use up the whole rest, so 80x is refused.
    if (error != std::errc() || end != last || port < 0 || port > 65535) {
        return false;
    }
    out.host = host;
    out.port = port;
    return true;
}

std::string serviceUrl(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

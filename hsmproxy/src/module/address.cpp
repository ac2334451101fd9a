/*
 * Splits a copy of the address at the colon that starts the port; a leading bracket keeps the
 * colons of an IPv6 host from being taken for it.
 */
#include "address.h"

#include <cstring>

namespace hsmproxy {

host_port split_host_port(const char* rest) {
    host_port result;
    std::string text(rest);
    size_t port_separator = std::string::npos;
    if (!text.empty() && text[0] == '[') {
        // For "[::1]:2345" close is 4, so the host is the 3 characters from index 1 and the port
        // follows the colon at 5.
        size_t close = text.find(']');
        result.host = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && text.compare(close + 1, 1, ":") == 0) {
            port_separator = close + 1;
        }
    } else {
        port_separator = text.find(':');
        result.host = text.substr(0, port_separator);
    }
    if (port_separator != std::string::npos) {
        result.port = text.substr(port_separator + 1);
        result.has_port = true;
    }
    return result;
}

}  // namespace hsmproxy

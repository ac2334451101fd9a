// parseAddress: "host:port" into its parts.
#include <cstring>
#include <string_view>

#include "securelink/settings.h"

bool parseAddress(const char* address, char* host, char* port, const char* defaultPort) {
    if (address == nullptr || host == nullptr || port == nullptr) {
        return false;
    }
    const std::string_view text(address, strnlen(address, kMaxAddressLength + 1));
    if (text.empty() || text.size() > kMaxAddressLength) {
        return false;
    }
    const std::size_t colon = text.find(':');
    const std::string_view hostPart = text.substr(0, colon);
    hostPart.copy(host, hostPart.size());
    host[hostPart.size()] = '\0';
    std::string_view portPart;
    if (colon != std::string_view::npos) {
        portPart = text.substr(colon + 1);
    } else if (defaultPort != nullptr) {
        portPart = std::string_view(defaultPort, strnlen(defaultPort, kMaxAddressLength));
    }
    portPart.copy(port, portPart.size());
    port[portPart.size()] = '\0';
    return !portPart.empty();
}

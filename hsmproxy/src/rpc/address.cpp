#include "hsmproxy/rpc/address.h"

namespace hsmproxy {

rpc_transport rpc_address_transport(std::string_view address) {
    if (address.starts_with(kRpcTcpPrefix)) {
        return rpc_transport::tcp;
    }
    if (address.starts_with(kRpcTlsPrefix)) {
        return rpc_transport::tls;
    }
    return rpc_transport::local;
}

rpc_host_port rpc_split_host_port(std::string_view rest) {
    rpc_host_port result;
    size_t port_separator = std::string_view::npos;
    if (rest.starts_with('[')) {
        const size_t close = rest.find(']');
        result.bracket_unclosed = close == std::string_view::npos;
        result.host = std::string(rest.substr(1, result.bracket_unclosed ? rest.npos : close - 1));
        if (!result.bracket_unclosed && rest.substr(close + 1).starts_with(':')) {
            port_separator = close + 1;
        }
    } else {
        port_separator = rest.find(':');
        result.host = std::string(rest.substr(0, port_separator));
    }
    if (port_separator != std::string_view::npos) {
        result.port = std::string(rest.substr(port_separator + 1));
        result.has_port = true;
    }
    return result;
}

}  // namespace hsmproxy

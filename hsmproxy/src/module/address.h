// Host and port of a "tcp://" or "tls://" address.
#pragma once

#include <string>

namespace hsmproxy {

struct host_port {
    std::string host;
    std::string port;
    bool has_port = false;
};

// `rest` is the address after its 6-character prefix: "host:port", "[v6]:port" or "host".
host_port split_host_port(const char* rest);

}  // namespace hsmproxy

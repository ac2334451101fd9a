// The --listen argument: HOST:PORT, an IPv6 host in brackets ([::1]:0); port 0 picks a free one.
#pragma once

#include <string>

struct TListenAddress {
    std::string host;  // without brackets
    int port = 0;
};

bool parseListenAddress(const std::string& text, TListenAddress& out);
// "http://HOST:PORT/" with the brackets back around an IPv6 host.
std::string serviceUrl(const std::string& host, int port);

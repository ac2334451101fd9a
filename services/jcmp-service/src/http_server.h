// Serves the registration service over HTTP (cpp-httplib's thread pool) until SIGTERM or SIGINT.
#pragma once

#include "jcmp_service.h"
#include "listen_address.h"

// Binds, prints "jcmp-service: ready on http://HOST:PORT/" and serves; the exit status of the
// program (0 after a signal, 1 when the address cannot be bound).
int serveJcmp(const TListenAddress& address, TJcmpService& service);

// A worker: the process that owns one application's instance of the module. It receives the
// application's connections from the listener and serves each on a thread of its own, so that
// the application's concurrent calls run in parallel and its sessions are shared between its
// connections, while other applications' logins and sessions live in other processes.
#pragma once

#include "daemon_options.h"

namespace hsmproxyd {

// Runs until the listener retires it or asks it to stop; returns the exit status.
int runWorker(const DaemonOptions& options);

}  // namespace hsmproxyd

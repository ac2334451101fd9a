// The daemon's main process: listens, reads each connection's application identifier and
// hands the connection to that application's worker. Stops on SIGTERM or SIGINT.
#pragma once

#include "daemon_options.h"

namespace hsmproxyd {

int runListener(const DaemonOptions& options);

}  // namespace hsmproxyd

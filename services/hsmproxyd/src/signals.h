// SIGTERM and SIGINT as a descriptor to poll, so that stopping is handled on a normal thread.
#pragma once

#include "unique_fd.h"

namespace hsmproxyd {

// Blocks the stop signals for this thread and every thread it starts (call before any thread),
// ignores SIGPIPE, and returns a signalfd that becomes readable when one arrives.
UniqueFd blockStopSignals();

}  // namespace hsmproxyd

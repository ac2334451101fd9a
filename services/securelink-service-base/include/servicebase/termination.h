// Stopping a service on SIGTERM or SIGINT: the signals are blocked in every thread (call
// blockTerminationSignals first in main, before any thread starts) and the main thread waits
// for one of them.
#pragma once

void blockTerminationSignals();
// The signal number that came.
int waitForTermination();

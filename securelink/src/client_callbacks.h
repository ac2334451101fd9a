// The library's side of the process-wide client callbacks.
#pragma once

// Calls the time-out callback, when the application set one.
void notifyLyXClientTimeout(int code);

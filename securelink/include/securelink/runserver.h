// The process-wide name of the run mutex that a running server holds, and the check whether a
// server of a given name runs (in this process or another of the user).
#pragma once

#include <baselib/types.h>

#include "securelink/securelink_export.h"

// "Global\LyX509_PSTORAGE_RUNNING" from library load until changed.
SECURELINK_EXPORT TCString getRunServerName();
SECURELINK_EXPORT void setRunServerName(const char* name);

// True while a server holds the run mutex of that name.
SECURELINK_EXPORT bool isServerRun(const char* name);

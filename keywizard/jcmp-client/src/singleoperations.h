// The commands that make one exchange with the service: register, issue, status, load,
// restrictions.
#pragma once

#include "options.h"
#include "report.h"

// Fills the report with the code, the message and the operation's outputs.
void runSingleOperation(const TCClientOptions& options, TCCommandReport& report);

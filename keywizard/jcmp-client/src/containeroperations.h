// The commands of the service client bound to a key container: register-all, issue-all, fetch,
// status-table.
#pragma once

#include "options.h"
#include "report.h"

void runContainerOperation(const TCClientOptions& options, TCCommandReport& report);

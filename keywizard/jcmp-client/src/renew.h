// The unattended key change: the wizard's own steps over the real container and service, with
// the answers taken from the options.
#pragma once

#include "options.h"
#include "report.h"

// Exit status of renew.
constexpr int kRenewIssued = 0;  // the container holds its new certificates
constexpr int kRenewFailed = 1;
constexpr int kRenewWaiting = 2;  // the requests are registered and wait at the service

int runRenew(const TCClientOptions& options, TCCommandReport& report);

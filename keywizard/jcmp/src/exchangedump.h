// The exchange dump: every request and answer appended to a date-stamped text file.
#pragma once

#include <string>

#include "baselib/types.h"

struct TCHttpExchange;

// Appends one exchange to cwsDump_<date>.txt in the working folder; nothing when it cannot be
// opened. request is the method and operation path ("POST register").
void appendExchangeDump(const TCString& url, const TCString& request,
                        const std::string& requestBody, const TCHttpExchange& exchange);

// One blocking HTTP/1.1 exchange over libcurl. Redirects are not followed and an error status is
// an answer like any other; only a failure of the transport itself is a failure here. The raw
// header lines of both directions are kept for the exchange dump.
#pragma once

#include <string>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

struct TCHttpExchange {
    // Forgets the previous exchange.
    void reset();

    // Sends the request (POST with body, else GET) and fills the answer below; false when no
    // answer came, with failureCode and failureMessage telling why.
    bool perform(bool isPost, const TCString& url, const TCString& contentType,
                 const std::string& body);

    long status = 0;
    TCString statusLine;  // "HTTP/1.1 200 OK"
    std::string responseBody;
    std::vector<TCString> requestHeaders;
    std::vector<TCString> responseHeaders;
    TResult failureCode = 0;
    TCString failureMessage;
};

// The text of an exception with a carriage return and line feed inside it (not at its end) made a
// full stop and a blank.
TCString cleanExceptionText(TCString text);

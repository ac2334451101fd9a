// One run of securelink-ping: log in, send data queries of the given sizes, check the answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <baselib/result.h>

class TLyXExtClient;

struct TCPingPlan {
    std::vector<unsigned> sizes;
    int count = 1;
};

struct TCPingOutcome {
    TResult result = kResultOk;  // the first failure of a query
    int sent = 0;
    int matched = 0;
};

// Every size, count times, as data queries with random payloads; the client is logged in.
TCPingOutcome runPing(TLyXExtClient& client, const TCPingPlan& plan);
// "0,1,8" into sizes; false for anything else or a size above the frame limit.
bool parseSizes(const std::string& text, std::vector<unsigned>& sizes);

/*
 * Sends random payloads as data queries through one client session and counts the answers that
 * come back byte for byte the same; it also turns the comma-separated size list into numbers. A
 * failed query is recorded and the run goes on, so one outcome covers the whole plan.
 */
#include "ping_run.h"

#include <cstring>
#include <sstream>

#include <pkicore/random.h>

#include "securelink/clientsession.h"
#include "securelink/dataheader.h"
#include "securelink/querycodes.h"

TCPingOutcome runPing(TLyXExtClient& client, const TCPingPlan& plan) {
    TCPingOutcome outcome;
    std::vector<std::uint8_t> payload;
    for (int round = 0; round < plan.count; ++round) {
        for (const unsigned size : plan.sizes) {
            payload.resize(size);
            LyX_GenRandom(payload.data(), payload.size());
            TCVerdanSocketQuery* request = client.inBuf();
            request->clear();
            request->setData(payload.data(), size);
            ++outcome.sent;
            const TResult result = client.keySQuery(cmSendReceive, nullptr);
            const TCVerdanSocketQuery* answer = client.outBuf();
            if (isErrorCode(result)) {
                // Keeps the first error only; later failures still show as the gap between sent
                // and matched.
                if (!isErrorCode(outcome.result)) {
                    outcome.result = result;
                }
                continue;
            }
            // The length is compared first, so memcmp stays within both buffers; it is skipped for
            // size 0, where the pointers may be null.
            if (answer->availableDataSize() == size &&
                (size == 0 || std::memcmp(answer->payload(), payload.data(), size) == 0)) {
                ++outcome.matched;
            }
        }
    }
    return outcome;
}

bool parseSizes(const std::string& text, std::vector<unsigned>& sizes) {
    sizes.clear();
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        long long size = 0;
        // Checked while still signed and wide: cast first, -1 would become a huge unsigned size.
        if (!tcs::toInt(item, size) || size < 0 || size > kMaxQueryPayloadSize) {
            return false;
        }
        sizes.push_back(static_cast<unsigned>(size));
    }
    return !sizes.empty();
}

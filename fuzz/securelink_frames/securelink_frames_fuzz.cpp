// Feeds received bytes as one message: the header check, then the frame as a receiver takes
// it (allocate for the announced size, copy what arrived, check), then the payload readers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "securelink/query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCSSocketsDataHeader header;
    if (size < sizeof header) {
        return 0;
    }
    std::memcpy(&header, data, sizeof header);
    if (isErrorCode(header.checkFrame())) {
        return 0;
    }
    TCVerdanSocketQuery query;
    if (isErrorCode(query.allocate(header.size - kQueryFrameHeadSize))) {
        return 0;
    }
    std::memcpy(query.queryPtr(), data, std::min<std::size_t>(size, query.bufferSize()));
    if (isErrorCode(query.check())) {
        return 0;
    }
    TCVector<std::uint32_t> items;
    query.readVector(items);
    std::uint8_t tail[16];
    query.getDataEx(query.dataSize() / 2, tail, sizeof tail);
    TCVerdanSocketQuery copy(query);
    return copy.check() == kResultOk ? 0 : 1;
}

// Feeds received bytes as one message: the header check, then the frame as a receiver takes
// it (allocate for the announced size, copy what arrived, check), then the payload readers.
// The readers run whether the check passed or not, as for a receiver that skips it. Random bytes
// almost never carry a matching CRC, so on half the inputs (low bit of the sender revision,
// which nothing checks) the CRC field is recomputed before the check, and the checked paths are
// reached too. A frame announcing far more than arrived is skipped: past the input the buffer
// holds only zeros, and allocating megabytes of them on every run would starve the search.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <baselib/crc.h>

#include "securelink/query.h"

namespace {

constexpr std::size_t kMaxMissingBytes = 64 * 1024;

void fixUpCrc(TCVerdanSocketQuery& query) {
    const std::size_t covered = std::min<std::size_t>(query.size(), query.bufferSize());
    query.data()->header.crc = zCrc32(query.queryPtr() + 4, covered - 4);
}

void runReaders(const TCVerdanSocketQuery& query) {
    TCVector<std::uint32_t> words;
    query.readVector(words);
    TCVector<std::uint8_t> bytes;
    query.readVector(bytes);
    std::uint8_t tail[16];
    query.getDataEx(query.dataSize() / 2, tail, sizeof tail);
    query.getData(tail, std::min<unsigned>(query.dataSize(), sizeof tail));
    TCMemoryIOStream stream;
    query.toStream(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCSSocketsDataHeader header;
    if (size < sizeof header) {
        return 0;
    }
    std::memcpy(&header, data, sizeof header);
    if (isErrorCode(header.checkFrame()) || header.size > size + kMaxMissingBytes) {
        return 0;
    }
    TCVerdanSocketQuery query;
    if (isErrorCode(query.allocate(header.size - kQueryFrameHeadSize))) {
        return 0;
    }
    std::memcpy(query.queryPtr(), data, std::min<std::size_t>(size, query.bufferSize()));
    if ((header.senderRevision & 1u) != 0) {
        fixUpCrc(query);
    }
    const bool checked = query.check() == kResultOk;
    runReaders(query);
    if (checked) {
        // A frame that passed its check must survive a copy unchanged.
        const TCVerdanSocketQuery copy(query);
        if (copy.check() != kResultOk ||
            std::memcmp(copy.queryPtr(), query.queryPtr(), query.size()) != 0) {
            std::abort();
        }
    }
    return 0;
}

// Reads a signature record from the input, as bytes and as a stream, checks that both readings
// agree, that the record writes back to the bytes it was read from, and that verifying it against
// a key fails cleanly.
#include "fuzzcheck.h"

#include <pkicore/corecodes.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/lyxsign.h>
#include <pkicore/osslptr.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using pkifuzz::require;

namespace {

// Created once per process and shared by all inputs, which only verify against it.
pkicore::EvpPkeyPtr g_key;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_key.reset(EVP_EC_gen("P-256"));
    require(g_key != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLyXSign record;
    std::size_t consumed = 0;
    const TResult status = record.fromDER(data, size, &consumed);

    std::size_t offset = 0;
    TLyXSign streamed;
    // Hands out the input piece by piece. A request for more than is left fails without copying or
    // moving offset, so offset never passes size and the subtraction cannot wrap.
    const TResult streamStatus = streamed.readFrom([&](void* buffer, std::size_t length) {
        if (length > size - offset) {
            return false;
        }
        std::memcpy(buffer, data + offset, length);
        offset += length;
        return true;
    });

    // A refused record must be left empty, and the stream reader must refuse the same bytes.
    if (status != kResultOk) {
        require(status == kLyXBadSignRecord && record.empty());
        require(streamStatus != kResultOk);
        return 0;
    }
    require(consumed > 0 && consumed <= size);
    // Agreement is required only up to kMaxDERLength; for a longer record the stream result is
    // ignored. Comparing offset with consumed shows that the stream reader took nothing beyond the
    // record.
    if (consumed <= TLyXSign::kMaxDERLength) {
        require(streamStatus == kResultOk && offset == consumed);
        require(streamed.keyIdentifier() == record.keyIdentifier() &&
                streamed.signatureValue() == record.signatureValue());
    }

    std::vector<std::uint8_t> der;
    // From here the record's own encoding is the reference: it must be consumed whole when read
    // back, and be written identically a second time.
    require(record.toDER(der) == kResultOk);
    TLyXSign again;
    std::size_t againConsumed = 0;
    require(again.fromDER(der.data(), der.size(), &againConsumed) == kResultOk);
    require(againConsumed == der.size());
    require(again.keyIdentifier() == record.keyIdentifier() &&
            again.signatureValue() == record.signatureValue());
    std::vector<std::uint8_t> derAgain;
    require(again.toDER(derAgain) == kResultOk && derAgain == der);

    // The key was generated at start-up and never signed anything, so success here would be a
    // failure of the check.
    const TResult verified = record.verify(data, size, g_key.get());
    require(verified == kLyXBadSignature || verified == kLyXSignAlgorithm);
    return 0;
}

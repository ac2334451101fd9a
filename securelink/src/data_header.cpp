// The 16-byte message header.
#include "securelink/dataheader.h"

#include "securelink/errors.h"
#include "trace.h"

// Resets a header to its default member values and validates headers. checkFrame first runs check
// on magic and revision, and only then judges the size.
void TCSSocketsDataHeader::init() {
    *this = TCSSocketsDataHeader{};
}

TResult TCSSocketsDataHeader::check() const {
    if (magic != VERDAN_SOCK_MAGIC || revision < VERDAN_SOCK_REVISION) {
        SL_TRACE("magic(%d) != VERDAN_SOCK_MAGIC || revision < VERDAN_SOCK_REVISION (%d)",
                 static_cast<int>(magic), static_cast<int>(revision));
        return kSrvErrBadFormat;
    }
    return kResultOk;
}

TResult TCSSocketsDataHeader::checkFrame() const {
    const TResult result = check();
    if (isErrorCode(result)) {
        return result;
    }
    // With a head of H bytes the valid sizes are H, H + 8, H + 16 and so on up to the maximum.
    // Testing the lower bound first keeps the subtraction from going below zero.
    if (size < kQueryFrameHeadSize || size > kMaxQueryFrameSize ||
        (size - kQueryFrameHeadSize) % 8 != 0) {
        SL_TRACE("Неверный размер кадра %u", size);
        return kSrvErrBadFormat;
    }
    return kResultOk;
}

#include "session_cipher.h"

#include "securelink/query.h"
#include "securelink/querycodes.h"

namespace {

TLyXChannel otherChannel(TLyXChannel channel) {
    return channel == TLyXChannel::clientToServer ? TLyXChannel::serverToClient
                                                  : TLyXChannel::clientToServer;
}

}  // namespace

TResult initSessionCiphers(const TCSBaseKey& workKey, const std::uint8_t* gamma,
                           TLyXChannel outgoingChannel, std::unique_ptr<TLyXVerdan>& outgoing,
                           std::unique_ptr<TLyXVerdan>& incoming) {
    outgoing = LyX_CreateVerdan(kLyXAlgG28147);
    incoming = LyX_CreateVerdan(kLyXAlgG28147);
    TResult result = outgoing->init(kLyXAlgG28147, workKey, kLyXEncrypt, gamma, outgoingChannel);
    if (!isErrorCode(result)) {
        result = incoming->init(kLyXAlgG28147, workKey, kLyXDecrypt, gamma,
                                otherChannel(outgoingChannel));
    }
    if (isErrorCode(result)) {
        // A half-made pair must not encrypt anything.
        outgoing.reset();
        incoming.reset();
    }
    return result;
}

TResult transformQueryPayload(TLyXVerdan* cipher, TCVerdanSocketQuery* query) {
    if (cipher == nullptr || !cipher->ready() || query == nullptr || query->dataSize() == 0 ||
        query->data()->control.kind() == kQueryKindLogin) {
        return kResultOk;
    }
    const unsigned length = roundEncodeBuffSize(query->dataSize());
    if (length > query->bufferSize() - kQueryFrameHeadSize) {
        return kSrvErrBadFormat;
    }
    return cipher->transform(query->payload(), length);
}

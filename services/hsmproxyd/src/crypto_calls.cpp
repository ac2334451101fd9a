// Cryptographic calls that do not share a shape with others (the rest are templates in
// call_handlers.h).
#include "call_handlers.h"

namespace hsmproxyd {

CK_RV handle_C_DigestInit(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    if (CK_RV rv = CKR_OK; !call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    if (!call.complete()) {
        return call.malformed();
    }
    return call.f().C_DigestInit(session, mechanism.get());
}

CK_RV handle_C_Verify(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcByteView data;
    hsmproxy::RpcByteView signature;
    if (!call.in.readUlong(session) || !call.in.readByteArrayView(data) ||
        !call.in.readByteArrayView(signature) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_Verify(session, const_cast<CK_BYTE*>(data.data), data.length,
                             const_cast<CK_BYTE*>(signature.data), signature.length);
}

}  // namespace hsmproxyd

#include "call_context.h"

namespace hsmproxyd {

CK_ULONG* CallContext::ulongScratch(CK_ULONG& count) {
    count = std::min<CK_ULONG>(count, maxOutputBytes() / sizeof(std::uint64_t));
    scratch_.ulongs.resize(std::max<CK_ULONG>(count, 1));
    return scratch_.ulongs.data();
}

bool CallContext::readMechanism(hsmproxy::RpcMechanism& mechanism, CK_RV& rv) {
    rv = in.readMechanism(mechanism);
    if (rv == CKR_DEVICE_ERROR) {
        rv = malformed();
    }
    return rv == CKR_OK;
}

bool CallContext::readSessionAndMechanism(CK_SESSION_HANDLE& session,
                                          hsmproxy::RpcMechanism& mechanism, CK_RV& rv) {
    if (!in.readUlong(session)) {
        rv = malformed();
        return false;
    }
    return readMechanism(mechanism, rv);
}

CK_RV CallContext::writeUlongResult(CK_RV rv, CK_ULONG value) {
    if (rv != CKR_OK) {
        return rv;
    }
    out.writeUlong(value);
    return written();
}

}  // namespace hsmproxyd

// Session, PIN, login and operation-state calls.
#include "call_handlers.h"

namespace hsmproxyd {

CK_RV handle_C_OpenSession(CallContext& call) {
    CK_SLOT_ID slot = 0;
    CK_FLAGS flags = 0;
    if (!call.in.readUlong(slot) || !call.in.readUlong(flags) || !call.complete()) {
        return call.malformed();
    }
    // Notifications cannot cross the wire: none is registered.
    CK_SESSION_HANDLE session = 0;
    const CK_RV rv = call.f().C_OpenSession(slot, flags, nullptr, nullptr, &session);
    return call.writeUlongResult(rv, session);
}

CK_RV handle_C_GetSessionInfo(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    if (!call.in.readUlong(session) || !call.complete()) {
        return call.malformed();
    }
    CK_SESSION_INFO info{};
    if (const CK_RV rv = call.f().C_GetSessionInfo(session, &info); rv != CKR_OK) {
        return rv;
    }
    call.out.writeUlong(info.slotID);
    call.out.writeUlong(info.state);
    call.out.writeUlong(info.flags);
    call.out.writeUlong(info.ulDeviceError);
    return call.written();
}

CK_RV handle_C_SetPIN(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcByteView oldPin;
    hsmproxy::RpcByteView newPin;
    if (!call.in.readUlong(session) || !call.in.readByteArrayView(oldPin) ||
        !call.in.readByteArrayView(newPin) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_SetPIN(session, const_cast<CK_UTF8CHAR*>(oldPin.data), oldPin.length,
                             const_cast<CK_UTF8CHAR*>(newPin.data), newPin.length);
}

CK_RV handle_C_SetOperationState(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcByteView state;
    CK_OBJECT_HANDLE encryptionKey = 0;
    CK_OBJECT_HANDLE authenticationKey = 0;
    if (!call.in.readUlong(session) || !call.in.readByteArrayView(state) ||
        !call.in.readUlong(encryptionKey) || !call.in.readUlong(authenticationKey) ||
        !call.complete()) {
        return call.malformed();
    }
    return call.f().C_SetOperationState(session, const_cast<CK_BYTE*>(state.data), state.length,
                                        encryptionKey, authenticationKey);
}

CK_RV handle_C_Login(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_USER_TYPE userType = 0;
    hsmproxy::RpcByteView pin;
    if (!call.in.readUlong(session) || !call.in.readUlong(userType) ||
        !call.in.readByteArrayView(pin) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_Login(session, userType, const_cast<CK_UTF8CHAR*>(pin.data), pin.length);
}

}  // namespace hsmproxyd

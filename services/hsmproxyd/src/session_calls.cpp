// Session, PIN, login and operation-state calls.
#include "call_handlers.h"

namespace hsmproxyd {

CK_RV handle_C_OpenSession(CallContext& call) {
    CK_SLOT_ID slot = 0;
    CK_FLAGS flags = 0;
    if (!call.in.read_ulong(slot) || !call.in.read_ulong(flags) || !call.complete()) {
        return call.malformed();
    }
    // Notifications cannot cross the wire: none is registered.
    CK_SESSION_HANDLE session = 0;
    const CK_RV rv = call.f().C_OpenSession(slot, flags, nullptr, nullptr, &session);
    return call.writeUlongResult(rv, session);
}

CK_RV handle_C_GetSessionInfo(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    if (!call.in.read_ulong(session) || !call.complete()) {
        return call.malformed();
    }
    CK_SESSION_INFO info{};
    if (const CK_RV rv = call.f().C_GetSessionInfo(session, &info); rv != CKR_OK) {
        return rv;
    }
    call.out.write_ulong(info.slotID);
    call.out.write_ulong(info.state);
    call.out.write_ulong(info.flags);
    call.out.write_ulong(info.ulDeviceError);
    return call.written();
}

CK_RV handle_C_SetPIN(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::rpc_byte_view oldPin;
    hsmproxy::rpc_byte_view newPin;
    if (!call.in.read_ulong(session) || !call.in.read_byte_array_view(oldPin) ||
        !call.in.read_byte_array_view(newPin) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_SetPIN(session, const_cast<CK_UTF8CHAR*>(oldPin.data), oldPin.length,
                             const_cast<CK_UTF8CHAR*>(newPin.data), newPin.length);
}

CK_RV handle_C_SetOperationState(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::rpc_byte_view state;
    CK_OBJECT_HANDLE encryptionKey = 0;
    CK_OBJECT_HANDLE authenticationKey = 0;
    if (!call.in.read_ulong(session) || !call.in.read_byte_array_view(state) ||
        !call.in.read_ulong(encryptionKey) || !call.in.read_ulong(authenticationKey) ||
        !call.complete()) {
        return call.malformed();
    }
    return call.f().C_SetOperationState(session, const_cast<CK_BYTE*>(state.data), state.length,
                                        encryptionKey, authenticationKey);
}

CK_RV handle_C_Login(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_USER_TYPE userType = 0;
    hsmproxy::rpc_byte_view pin;
    if (!call.in.read_ulong(session) || !call.in.read_ulong(userType) ||
        !call.in.read_byte_array_view(pin) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_Login(session, userType, const_cast<CK_UTF8CHAR*>(pin.data), pin.length);
}

}  // namespace hsmproxyd

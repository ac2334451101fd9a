// Sessions, logins, PINs and operation state.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_OpenSession(CK_SLOT_ID slotId, CK_FLAGS flags, CK_VOID_PTR /*application*/,
                        CK_NOTIFY /*notify*/, CK_SESSION_HANDLE_PTR session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_OpenSession");
    return forwardCall(
        kRpcCall_C_OpenSession,
        [&](RpcMessage& request) {
            return written(request.writeUlong(slotId) && request.writeUlong(flags));
        },
        [&](RpcMessage& response) { return readUlongInto(response, session); });
}

CK_RV rpc_C_CloseSession(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CloseSession");
    return forwardHandle<kRpcCall_C_CloseSession>(session);
}

CK_RV rpc_C_CloseAllSessions(CK_SLOT_ID slotId) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CloseAllSessions");
    return forwardHandle<kRpcCall_C_CloseAllSessions>(slotId);
}

CK_RV rpc_C_GetFunctionStatus(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetFunctionStatus");
    return forwardHandle<kRpcCall_C_GetFunctionStatus>(session);
}

CK_RV rpc_C_CancelFunction(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CancelFunction");
    return forwardHandle<kRpcCall_C_CancelFunction>(session);
}

CK_RV rpc_C_Logout(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Logout");
    return forwardHandle<kRpcCall_C_Logout>(session);
}

CK_RV rpc_C_GetSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSessionInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetSessionInfo");
    return forwardCall(
        kRpcCall_C_GetSessionInfo,
        [&](RpcMessage& request) { return written(request.writeUlong(session)); },
        [&](RpcMessage& response) {
            return readOk(response.readUlong(info->slotID) && response.readUlong(info->state) &&
                          response.readUlong(info->flags) &&
                          response.readUlong(info->ulDeviceError));
        });
}

CK_RV rpc_C_InitPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pinLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_InitPIN");
    return forwardDataIn<kRpcCall_C_InitPIN>(session, pin, pinLen);
}

CK_RV rpc_C_SetPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR oldPin, CK_ULONG oldLen,
                   CK_UTF8CHAR_PTR newPin, CK_ULONG newLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetPIN");
    return forwardCall(
        kRpcCall_C_SetPIN,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeInput(request, oldPin, oldLen); },
                         [&] { return writeInput(request, newPin, newLen); });
        },
        noFields);
}

CK_RV rpc_C_Login(CK_SESSION_HANDLE session, CK_USER_TYPE userType, CK_UTF8CHAR_PTR pin,
                  CK_ULONG pinLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Login");
    return forwardCall(
        kRpcCall_C_Login,
        [&](RpcMessage& request) {
            return allOf(
                [&] {
                    return written(request.writeUlong(session) && request.writeUlong(userType));
                },
                [&] { return writeInput(request, pin, pinLen); });
        },
        noFields);
}

CK_RV rpc_C_GetOperationState(CK_SESSION_HANDLE session, CK_BYTE_PTR operationState,
                              CK_ULONG_PTR operationStateLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetOperationState");
    return forwardFinal<kRpcCall_C_GetOperationState>(session, operationState, operationStateLen);
}

CK_RV rpc_C_SetOperationState(CK_SESSION_HANDLE session, CK_BYTE_PTR operationState,
                              CK_ULONG operationStateLen, CK_OBJECT_HANDLE encryptionKey,
                              CK_OBJECT_HANDLE authenticationKey) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetOperationState");
    return forwardCall(
        kRpcCall_C_SetOperationState,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeInput(request, operationState, operationStateLen); },
                         [&] {
                             return written(request.writeUlong(encryptionKey) &&
                                            request.writeUlong(authenticationKey));
                         });
        },
        noFields);
}

}  // namespace hsmproxy

// Sessions, logins, PINs and operation state.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_OpenSession(CK_SLOT_ID slot_id, CK_FLAGS flags, CK_VOID_PTR /*application*/,
                        CK_NOTIFY /*notify*/, CK_SESSION_HANDLE_PTR session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_OpenSession");
    return forward_call(
        RPC_CALL_C_OpenSession,
        [&](rpc_message& request) {
            return written(request.write_ulong(slot_id) && request.write_ulong(flags));
        },
        [&](rpc_message& response) { return read_ulong_into(response, session); });
}

CK_RV rpc_C_CloseSession(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CloseSession");
    return forward_handle<RPC_CALL_C_CloseSession>(session);
}

CK_RV rpc_C_CloseAllSessions(CK_SLOT_ID slot_id) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CloseAllSessions");
    return forward_handle<RPC_CALL_C_CloseAllSessions>(slot_id);
}

CK_RV rpc_C_GetFunctionStatus(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetFunctionStatus");
    return forward_handle<RPC_CALL_C_GetFunctionStatus>(session);
}

CK_RV rpc_C_CancelFunction(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CancelFunction");
    return forward_handle<RPC_CALL_C_CancelFunction>(session);
}

CK_RV rpc_C_Logout(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Logout");
    return forward_handle<RPC_CALL_C_Logout>(session);
}

CK_RV rpc_C_GetSessionInfo(CK_SESSION_HANDLE session, CK_SESSION_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSessionInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetSessionInfo");
    return forward_call(
        RPC_CALL_C_GetSessionInfo,
        [&](rpc_message& request) { return written(request.write_ulong(session)); },
        [&](rpc_message& response) {
            return read_ok(response.read_ulong(info->slotID) && response.read_ulong(info->state) &&
                           response.read_ulong(info->flags) &&
                           response.read_ulong(info->ulDeviceError));
        });
}

CK_RV rpc_C_InitPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR pin, CK_ULONG pin_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_InitPIN");
    return forward_data_in<RPC_CALL_C_InitPIN>(session, pin, pin_len);
}

CK_RV rpc_C_SetPIN(CK_SESSION_HANDLE session, CK_UTF8CHAR_PTR old_pin, CK_ULONG old_len,
                   CK_UTF8CHAR_PTR new_pin, CK_ULONG new_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetPIN");
    return forward_call(
        RPC_CALL_C_SetPIN,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_input(request, old_pin, old_len); },
                          [&] { return write_input(request, new_pin, new_len); });
        },
        no_fields);
}

CK_RV rpc_C_Login(CK_SESSION_HANDLE session, CK_USER_TYPE user_type, CK_UTF8CHAR_PTR pin,
                  CK_ULONG pin_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Login");
    return forward_call(
        RPC_CALL_C_Login,
        [&](rpc_message& request) {
            return all_of(
                [&] {
                    return written(request.write_ulong(session) && request.write_ulong(user_type));
                },
                [&] { return write_input(request, pin, pin_len); });
        },
        no_fields);
}

CK_RV rpc_C_GetOperationState(CK_SESSION_HANDLE session, CK_BYTE_PTR operation_state,
                              CK_ULONG_PTR operation_state_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetOperationState");
    return forward_final<RPC_CALL_C_GetOperationState>(session, operation_state,
                                                       operation_state_len);
}

CK_RV rpc_C_SetOperationState(CK_SESSION_HANDLE session, CK_BYTE_PTR operation_state,
                              CK_ULONG operation_state_len, CK_OBJECT_HANDLE encryption_key,
                              CK_OBJECT_HANDLE authentication_key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetOperationState");
    return forward_call(
        RPC_CALL_C_SetOperationState,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return write_input(request, operation_state, operation_state_len); },
                [&] {
                    return written(request.write_ulong(encryption_key) &&
                                   request.write_ulong(authentication_key));
                });
        },
        no_fields);
}

}  // namespace hsmproxy

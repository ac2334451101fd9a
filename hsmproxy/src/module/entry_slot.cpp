// Slots, tokens and mechanisms.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {
namespace {

// C_GetSlotList and C_GetMechanismList share the `fu` request and `au` response.
CK_RV read_list(rpc_message& response, CK_ULONG* list, CK_ULONG capacity, CK_ULONG* count) {
    return response.read_ulong_array(list, capacity, count);
}

}  // namespace

CK_RV rpc_C_GetSlotList(CK_BBOOL token_present, CK_SLOT_ID_PTR slot_list, CK_ULONG_PTR count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSlotList");
    HSMPROXY_REQUIRE(count != nullptr, "count", "rpc_C_GetSlotList");
    CK_ULONG capacity = slot_list != nullptr ? *count : 0;
    return forward_call(
        RPC_CALL_C_GetSlotList,
        [&](rpc_message& request) {
            return written(request.write_byte(token_present) &&
                           request.write_ulong_buffer(slot_list, capacity));
        },
        [&](rpc_message& response) { return read_list(response, slot_list, capacity, count); });
}

CK_RV rpc_C_GetSlotInfo(CK_SLOT_ID slot_id, CK_SLOT_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSlotInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetSlotInfo");
    return forward_call(
        RPC_CALL_C_GetSlotInfo,
        [&](rpc_message& request) { return written(request.write_ulong(slot_id)); },
        [&](rpc_message& response) {
            return read_ok(response.read_space_string(info->slotDescription, 64) &&
                           response.read_space_string(info->manufacturerID, 32) &&
                           response.read_ulong(info->flags) &&
                           response.read_version(info->hardwareVersion) &&
                           response.read_version(info->firmwareVersion));
        });
}

CK_RV rpc_C_GetTokenInfo(CK_SLOT_ID slot_id, CK_TOKEN_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetTokenInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetTokenInfo");
    return forward_call(
        RPC_CALL_C_GetTokenInfo,
        [&](rpc_message& request) { return written(request.write_ulong(slot_id)); },
        [&](rpc_message& response) {
            return read_ok(
                response.read_space_string(info->label, 32) &&
                response.read_space_string(info->manufacturerID, 32) &&
                response.read_space_string(info->model, 16) &&
                response.read_space_string(info->serialNumber, 16) &&
                response.read_ulong(info->flags) && response.read_ulong(info->ulMaxSessionCount) &&
                response.read_ulong(info->ulSessionCount) &&
                response.read_ulong(info->ulMaxRwSessionCount) &&
                response.read_ulong(info->ulRwSessionCount) &&
                response.read_ulong(info->ulMaxPinLen) && response.read_ulong(info->ulMinPinLen) &&
                response.read_ulong(info->ulTotalPublicMemory) &&
                response.read_ulong(info->ulFreePublicMemory) &&
                response.read_ulong(info->ulTotalPrivateMemory) &&
                response.read_ulong(info->ulFreePrivateMemory) &&
                response.read_version(info->hardwareVersion) &&
                response.read_version(info->firmwareVersion) &&
                response.read_space_string(info->utcTime, 16));
        });
}

CK_RV rpc_C_GetMechanismList(CK_SLOT_ID slot_id, CK_MECHANISM_TYPE_PTR mechanism_list,
                             CK_ULONG_PTR count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetMechanismList");
    HSMPROXY_REQUIRE(count != nullptr, "count", "rpc_C_GetMechanismList");
    CK_ULONG capacity = mechanism_list != nullptr ? *count : 0;
    return forward_call(
        RPC_CALL_C_GetMechanismList,
        [&](rpc_message& request) {
            return written(request.write_ulong(slot_id) &&
                           request.write_ulong_buffer(mechanism_list, capacity));
        },
        [&](rpc_message& response) {
            return read_list(response, mechanism_list, capacity, count);
        });
}

CK_RV rpc_C_GetMechanismInfo(CK_SLOT_ID slot_id, CK_MECHANISM_TYPE type,
                             CK_MECHANISM_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetMechanismInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetMechanismInfo");
    return forward_call(
        RPC_CALL_C_GetMechanismInfo,
        [&](rpc_message& request) {
            return written(request.write_ulong(slot_id) && request.write_ulong(type));
        },
        [&](rpc_message& response) {
            return read_ok(response.read_ulong(info->ulMinKeySize) &&
                           response.read_ulong(info->ulMaxKeySize) &&
                           response.read_ulong(info->flags));
        });
}

CK_RV rpc_C_InitToken(CK_SLOT_ID slot_id, CK_UTF8CHAR_PTR pin, CK_ULONG pin_len,
                      CK_UTF8CHAR_PTR label) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_InitToken");
    return forward_call(
        RPC_CALL_C_InitToken,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(slot_id)); },
                          [&] { return write_input(request, pin, pin_len); },
                          [&] { return written(request.write_space_string(label, 32)); });
        },
        no_fields);
}

CK_RV rpc_C_WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR /*reserved*/) {
    HSMPROXY_REQUIRE(slot != nullptr, "slot", "rpc_C_WaitForSlotEvent");
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_WaitForSlotEvent");
    return forward_call(
        RPC_CALL_C_WaitForSlotEvent,
        [&](rpc_message& request) { return written(request.write_ulong(flags)); },
        [&](rpc_message& response) { return read_ulong_into(response, slot); });
}

}  // namespace hsmproxy

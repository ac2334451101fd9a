// Slots, tokens and mechanisms.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {
namespace {

// C_GetSlotList and C_GetMechanismList share the `fu` request and `au` response.
CK_RV readList(RpcMessage& response, CK_ULONG* list, CK_ULONG capacity, CK_ULONG* count) {
    return response.readUlongArray(list, capacity, count);
}

}  // namespace

CK_RV rpc_C_GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR slotList, CK_ULONG_PTR count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSlotList");
    HSMPROXY_REQUIRE(count != nullptr, "count", "rpc_C_GetSlotList");
    CK_ULONG capacity = slotList != nullptr ? *count : 0;
    return forwardCall(
        kRpcCall_C_GetSlotList,
        [&](RpcMessage& request) {
            return written(request.writeByte(tokenPresent) &&
                           request.writeUlongBuffer(slotList, capacity));
        },
        [&](RpcMessage& response) { return readList(response, slotList, capacity, count); });
}

CK_RV rpc_C_GetSlotInfo(CK_SLOT_ID slotId, CK_SLOT_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetSlotInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetSlotInfo");
    return forwardCall(
        kRpcCall_C_GetSlotInfo,
        [&](RpcMessage& request) { return written(request.writeUlong(slotId)); },
        [&](RpcMessage& response) {
            return readOk(response.readSpaceString(info->slotDescription, 64) &&
                          response.readSpaceString(info->manufacturerID, 32) &&
                          response.readUlong(info->flags) &&
                          response.readVersion(info->hardwareVersion) &&
                          response.readVersion(info->firmwareVersion));
        });
}

CK_RV rpc_C_GetTokenInfo(CK_SLOT_ID slotId, CK_TOKEN_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetTokenInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetTokenInfo");
    return forwardCall(
        kRpcCall_C_GetTokenInfo,
        [&](RpcMessage& request) { return written(request.writeUlong(slotId)); },
        [&](RpcMessage& response) {
            return readOk(
                response.readSpaceString(info->label, 32) &&
                response.readSpaceString(info->manufacturerID, 32) &&
                response.readSpaceString(info->model, 16) &&
                response.readSpaceString(info->serialNumber, 16) &&
                response.readUlong(info->flags) && response.readUlong(info->ulMaxSessionCount) &&
                response.readUlong(info->ulSessionCount) &&
                response.readUlong(info->ulMaxRwSessionCount) &&
                response.readUlong(info->ulRwSessionCount) &&
                response.readUlong(info->ulMaxPinLen) && response.readUlong(info->ulMinPinLen) &&
                response.readUlong(info->ulTotalPublicMemory) &&
                response.readUlong(info->ulFreePublicMemory) &&
                response.readUlong(info->ulTotalPrivateMemory) &&
                response.readUlong(info->ulFreePrivateMemory) &&
                response.readVersion(info->hardwareVersion) &&
                response.readVersion(info->firmwareVersion) &&
                response.readSpaceString(info->utcTime, 16));
        });
}

CK_RV rpc_C_GetMechanismList(CK_SLOT_ID slotId, CK_MECHANISM_TYPE_PTR mechanismList,
                             CK_ULONG_PTR count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetMechanismList");
    HSMPROXY_REQUIRE(count != nullptr, "count", "rpc_C_GetMechanismList");
    CK_ULONG capacity = mechanismList != nullptr ? *count : 0;
    return forwardCall(
        kRpcCall_C_GetMechanismList,
        [&](RpcMessage& request) {
            return written(request.writeUlong(slotId) &&
                           request.writeUlongBuffer(mechanismList, capacity));
        },
        [&](RpcMessage& response) { return readList(response, mechanismList, capacity, count); });
}

CK_RV rpc_C_GetMechanismInfo(CK_SLOT_ID slotId, CK_MECHANISM_TYPE type,
                             CK_MECHANISM_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetMechanismInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetMechanismInfo");
    return forwardCall(
        kRpcCall_C_GetMechanismInfo,
        [&](RpcMessage& request) {
            return written(request.writeUlong(slotId) && request.writeUlong(type));
        },
        [&](RpcMessage& response) {
            return readOk(response.readUlong(info->ulMinKeySize) &&
                          response.readUlong(info->ulMaxKeySize) &&
                          response.readUlong(info->flags));
        });
}

CK_RV rpc_C_InitToken(CK_SLOT_ID slotId, CK_UTF8CHAR_PTR pin, CK_ULONG pinLen,
                      CK_UTF8CHAR_PTR label) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_InitToken");
    return forwardCall(
        kRpcCall_C_InitToken,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(slotId)); },
                         [&] { return writeInput(request, pin, pinLen); },
                         [&] { return written(request.writeSpaceString(label, 32)); });
        },
        noFields);
}

CK_RV rpc_C_WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR slot, CK_VOID_PTR /*reserved*/) {
    HSMPROXY_REQUIRE(slot != nullptr, "slot", "rpc_C_WaitForSlotEvent");
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_WaitForSlotEvent");
    return forwardCall(
        kRpcCall_C_WaitForSlotEvent,
        [&](RpcMessage& request) { return written(request.writeUlong(flags)); },
        [&](RpcMessage& response) { return readUlongInto(response, slot); });
}

}  // namespace hsmproxy

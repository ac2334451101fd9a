// Objects, attributes and searches.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_CreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR templ, CK_ULONG count,
                         CK_OBJECT_HANDLE_PTR object) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CreateObject");
    if (session == CK_INVALID_HANDLE) {
        return checkFailed("session != CK_INVALID_HANDLE", "rpc_C_CreateObject",
                           CKR_SESSION_HANDLE_INVALID);
    }
    HSMPROXY_REQUIRE(templ != nullptr, "template", "rpc_C_CreateObject");
    HSMPROXY_REQUIRE(object != nullptr, "new_object", "rpc_C_CreateObject");
    return forwardCall(
        kRpcCall_C_CreateObject,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeTemplate(request, templ, count); });
        },
        [&](RpcMessage& response) { return readUlongInto(response, object); });
}

CK_RV rpc_C_CopyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR templ,
                       CK_ULONG count, CK_OBJECT_HANDLE_PTR newObject) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CopyObject");
    HSMPROXY_REQUIRE(newObject != nullptr, "new_object", "rpc_C_CopyObject");
    return forwardCall(
        kRpcCall_C_CopyObject,
        [&](RpcMessage& request) {
            return allOf(
                [&] { return written(request.writeUlong(session) && request.writeUlong(object)); },
                [&] { return writeTemplate(request, templ, count); });
        },
        [&](RpcMessage& response) { return readUlongInto(response, newObject); });
}

CK_RV rpc_C_DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DestroyObject");
    return forwardCall(
        kRpcCall_C_DestroyObject,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) && request.writeUlong(object));
        },
        noFields);
}

CK_RV rpc_C_GetObjectSize(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG_PTR size) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetObjectSize");
    HSMPROXY_REQUIRE(size != nullptr, "size", "rpc_C_GetObjectSize");
    return forwardCall(
        kRpcCall_C_GetObjectSize,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) && request.writeUlong(object));
        },
        [&](RpcMessage& response) { return readUlongInto(response, size); });
}

CK_RV rpc_C_GetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                              CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetAttributeValue");
    HSMPROXY_REQUIRE(templ != nullptr, "template", "rpc_C_GetAttributeValue");
    return forwardCall(
        kRpcCall_C_GetAttributeValue,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) && request.writeUlong(object) &&
                           request.writeAttributeBuffer(templ, count));
        },
        [&](RpcMessage& response) { return response.readAttributeValues(templ, count); });
}

CK_RV rpc_C_SetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                              CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetAttributeValue");
    return forwardCall(
        kRpcCall_C_SetAttributeValue,
        [&](RpcMessage& request) {
            return allOf(
                [&] { return written(request.writeUlong(session) && request.writeUlong(object)); },
                [&] { return writeTemplate(request, templ, count); });
        },
        noFields);
}

CK_RV rpc_C_FindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjectsInit");
    return forwardCall(
        kRpcCall_C_FindObjectsInit,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeTemplate(request, templ, count); });
        },
        noFields);
}

CK_RV rpc_C_FindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR object,
                        CK_ULONG maxObjectCount, CK_ULONG_PTR objectCount) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjects");
    HSMPROXY_REQUIRE(objectCount != nullptr, "count", "rpc_C_FindObjects");
    return forwardCall(
        kRpcCall_C_FindObjects,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) &&
                           request.writeUlongBuffer(object, maxObjectCount));
        },
        [&](RpcMessage& response) {
            *objectCount = maxObjectCount;
            return response.readUlongArray(object, maxObjectCount, objectCount);
        });
}

CK_RV rpc_C_FindObjectsFinal(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjectsFinal");
    return forwardHandle<kRpcCall_C_FindObjectsFinal>(session);
}

}  // namespace hsmproxy

// Objects, attributes and searches.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_CreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR templ, CK_ULONG count,
                         CK_OBJECT_HANDLE_PTR object) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CreateObject");
    if (session == CK_INVALID_HANDLE) {
        return check_failed("session != CK_INVALID_HANDLE", "rpc_C_CreateObject",
                            CKR_SESSION_HANDLE_INVALID);
    }
    HSMPROXY_REQUIRE(templ != nullptr, "template", "rpc_C_CreateObject");
    HSMPROXY_REQUIRE(object != nullptr, "new_object", "rpc_C_CreateObject");
    return forward_call(
        RPC_CALL_C_CreateObject,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_template(request, templ, count); });
        },
        [&](rpc_message& response) { return read_ulong_into(response, object); });
}

CK_RV rpc_C_CopyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_PTR templ,
                       CK_ULONG count, CK_OBJECT_HANDLE_PTR new_object) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_CopyObject");
    HSMPROXY_REQUIRE(new_object != nullptr, "new_object", "rpc_C_CopyObject");
    return forward_call(
        RPC_CALL_C_CopyObject,
        [&](rpc_message& request) {
            return all_of(
                [&] {
                    return written(request.write_ulong(session) && request.write_ulong(object));
                },
                [&] { return write_template(request, templ, count); });
        },
        [&](rpc_message& response) { return read_ulong_into(response, new_object); });
}

CK_RV rpc_C_DestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DestroyObject");
    return forward_call(
        RPC_CALL_C_DestroyObject,
        [&](rpc_message& request) {
            return written(request.write_ulong(session) && request.write_ulong(object));
        },
        no_fields);
}

CK_RV rpc_C_GetObjectSize(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG_PTR size) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetObjectSize");
    HSMPROXY_REQUIRE(size != nullptr, "size", "rpc_C_GetObjectSize");
    return forward_call(
        RPC_CALL_C_GetObjectSize,
        [&](rpc_message& request) {
            return written(request.write_ulong(session) && request.write_ulong(object));
        },
        [&](rpc_message& response) { return read_ulong_into(response, size); });
}

CK_RV rpc_C_GetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                              CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetAttributeValue");
    HSMPROXY_REQUIRE(templ != nullptr, "template", "rpc_C_GetAttributeValue");
    return forward_call(
        RPC_CALL_C_GetAttributeValue,
        [&](rpc_message& request) {
            return written(request.write_ulong(session) && request.write_ulong(object) &&
                           request.write_attribute_buffer(templ, count));
        },
        [&](rpc_message& response) { return response.read_attribute_values(templ, count); });
}

CK_RV rpc_C_SetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                              CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SetAttributeValue");
    return forward_call(
        RPC_CALL_C_SetAttributeValue,
        [&](rpc_message& request) {
            return all_of(
                [&] {
                    return written(request.write_ulong(session) && request.write_ulong(object));
                },
                [&] { return write_template(request, templ, count); });
        },
        no_fields);
}

CK_RV rpc_C_FindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjectsInit");
    return forward_call(
        RPC_CALL_C_FindObjectsInit,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_template(request, templ, count); });
        },
        no_fields);
}

CK_RV rpc_C_FindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE_PTR object,
                        CK_ULONG max_object_count, CK_ULONG_PTR object_count) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjects");
    HSMPROXY_REQUIRE(object_count != nullptr, "count", "rpc_C_FindObjects");
    return forward_call(
        RPC_CALL_C_FindObjects,
        [&](rpc_message& request) {
            return written(request.write_ulong(session) &&
                           request.write_ulong_buffer(object, max_object_count));
        },
        [&](rpc_message& response) {
            *object_count = max_object_count;
            return response.read_ulong_array(object, max_object_count, object_count);
        });
}

CK_RV rpc_C_FindObjectsFinal(CK_SESSION_HANDLE session) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_FindObjectsFinal");
    return forward_handle<RPC_CALL_C_FindObjectsFinal>(session);
}

}  // namespace hsmproxy

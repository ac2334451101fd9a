// Object management calls.
#include "call_handlers.h"

namespace hsmproxyd {

CK_RV handle_C_CreateObject(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcTemplate attributes;
    if (!call.in.readUlong(session) || !call.in.readAttributeArray(attributes) ||
        !call.complete()) {
        return call.malformed();
    }
    CK_OBJECT_HANDLE object = 0;
    const CK_RV rv =
        call.f().C_CreateObject(session, attributes.data(), attributes.count(), &object);
    return call.writeUlongResult(rv, object);
}

CK_RV handle_C_CopyObject(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_OBJECT_HANDLE source = 0;
    hsmproxy::RpcTemplate attributes;
    if (!call.in.readUlong(session) || !call.in.readUlong(source) ||
        !call.in.readAttributeArray(attributes) || !call.complete()) {
        return call.malformed();
    }
    CK_OBJECT_HANDLE copy = 0;
    const CK_RV rv =
        call.f().C_CopyObject(session, source, attributes.data(), attributes.count(), &copy);
    return call.writeUlongResult(rv, copy);
}

CK_RV handle_C_GetObjectSize(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_OBJECT_HANDLE object = 0;
    if (!call.in.readUlong(session) || !call.in.readUlong(object) || !call.complete()) {
        return call.malformed();
    }
    CK_ULONG size = 0;
    const CK_RV rv = call.f().C_GetObjectSize(session, object, &size);
    return call.writeUlongResult(rv, size);
}

CK_RV handle_C_GetAttributeValue(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_OBJECT_HANDLE object = 0;
    hsmproxy::RpcTemplate attributes;
    // All the buffers come back in one response frame: more than a frame is refused unallocated.
    if (!call.in.readUlong(session) || !call.in.readUlong(object) ||
        !call.in.readAttributeBuffer(attributes, call.maxFrameSize()) || !call.complete()) {
        return call.malformed();
    }
    const CK_RV rv =
        call.f().C_GetAttributeValue(session, object, attributes.data(), attributes.count());
    // These results come with a filled template: the caller gets both.
    if (rv != CKR_OK && rv != CKR_ATTRIBUTE_SENSITIVE && rv != CKR_ATTRIBUTE_TYPE_INVALID &&
        rv != CKR_BUFFER_TOO_SMALL) {
        return rv;
    }
    call.out.writeAttributeArray(attributes.data(), attributes.count());
    call.out.writeUlong(rv);
    return call.written();
}

CK_RV handle_C_SetAttributeValue(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_OBJECT_HANDLE object = 0;
    hsmproxy::RpcTemplate attributes;
    if (!call.in.readUlong(session) || !call.in.readUlong(object) ||
        !call.in.readAttributeArray(attributes) || !call.complete()) {
        return call.malformed();
    }
    return call.f().C_SetAttributeValue(session, object, attributes.data(), attributes.count());
}

CK_RV handle_C_FindObjectsInit(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcTemplate attributes;
    if (!call.in.readUlong(session) || !call.in.readAttributeArray(attributes) ||
        !call.complete()) {
        return call.malformed();
    }
    return call.f().C_FindObjectsInit(session, attributes.data(), attributes.count());
}

CK_RV handle_C_FindObjects(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_ULONG capacity = 0;
    if (!call.in.readUlong(session) || !call.in.readUlongBuffer(capacity) || !call.complete()) {
        return call.malformed();
    }
    // Not a count query: an array of 0 finds nothing, as the caller's own array would.
    CK_ULONG* objects = call.ulongScratch(capacity);
    CK_ULONG found = 0;
    if (const CK_RV rv = call.f().C_FindObjects(session, objects, capacity, &found); rv != CKR_OK) {
        return rv;
    }
    call.out.writeUlongArray(objects, found);
    return call.written();
}

}  // namespace hsmproxyd

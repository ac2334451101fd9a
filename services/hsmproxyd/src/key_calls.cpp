// Key management and random-number calls.
#include "call_handlers.h"

namespace hsmproxyd {

// Serves the calls that create, wrap, unwrap and derive keys, and the one for random bytes. The
// key handlers start with readSessionAndMechanism, which reports its own failure in `rv`, so that
// code is returned instead of malformed(). The remaining arguments follow in wire order up to
// call.complete(), and only then is the module called. The mechanism and the templates are locals
// of the handler because the module works on pointers obtained from them until it returns.
CK_RV handle_C_GenerateKey(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    hsmproxy::RpcTemplate attributes;
    CK_RV rv = CKR_OK;
    if (!call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    if (!call.in.readAttributeArray(attributes) || !call.complete()) {
        return call.malformed();
    }
    CK_OBJECT_HANDLE key = 0;
    rv = call.f().C_GenerateKey(session, mechanism.get(), attributes.data(), attributes.count(),
                                &key);
    return call.writeUlongResult(rv, key);
}

CK_RV handle_C_GenerateKeyPair(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    hsmproxy::RpcTemplate publicAttributes;
    hsmproxy::RpcTemplate privateAttributes;
    CK_RV rv = CKR_OK;
    if (!call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    // The public template comes first on the wire. Both have the same type, so swapping the reads
    // would still parse and would give each key the other's attributes.
    if (!call.in.readAttributeArray(publicAttributes) ||
        !call.in.readAttributeArray(privateAttributes) || !call.complete()) {
        return call.malformed();
    }
    CK_OBJECT_HANDLE publicKey = 0;
    CK_OBJECT_HANDLE privateKey = 0;
    rv = call.f().C_GenerateKeyPair(session, mechanism.get(), publicAttributes.data(),
                                    publicAttributes.count(), privateAttributes.data(),
                                    privateAttributes.count(), &publicKey, &privateKey);
    // writeUlongResult takes a single value, so with two handles the result is checked here, and
    // they are written only after CKR_OK.
    if (rv != CKR_OK) {
        return rv;
    }
    call.out.writeUlong(publicKey);
    call.out.writeUlong(privateKey);
    return call.written();
}

CK_RV handle_C_WrapKey(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    CK_OBJECT_HANDLE wrappingKey = 0;
    CK_OBJECT_HANDLE key = 0;
    hsmproxy::RpcOutputBuffer output;
    CK_RV rv = CKR_OK;
    if (!call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    // Wrapping key first, then the key to be wrapped: both are plain numbers, so a mixed-up order
    // would not be noticed while reading.
    if (!call.in.readUlong(wrappingKey) || !call.in.readUlong(key) ||
        !call.in.readByteBuffer(output) || !call.complete()) {
        return call.malformed();
    }
    // C_WrapKey reports the needed size when `buffer` is null; otherwise `length` holds the room
    // on entry and the bytes written on return. produceBytes supplies both.
    return call.produceBytes(output, [&](CK_BYTE* buffer, CK_ULONG* length) {
        return call.f().C_WrapKey(session, mechanism.get(), wrappingKey, key, buffer, length);
    });
}

CK_RV handle_C_UnwrapKey(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    CK_OBJECT_HANDLE unwrappingKey = 0;
    hsmproxy::RpcByteView wrapped;
    hsmproxy::RpcTemplate attributes;
    CK_RV rv = CKR_OK;
    if (!call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    if (!call.in.readUlong(unwrappingKey) || !call.in.readByteArrayView(wrapped) ||
        !call.in.readAttributeArray(attributes) || !call.complete()) {
        return call.malformed();
    }
    // Zero is CK_INVALID_HANDLE, so if the module fails without setting the handle,
    // writeUlongResult still gets a defined value beside the error.
    CK_OBJECT_HANDLE key = 0;
    rv = call.f().C_UnwrapKey(session, mechanism.get(), unwrappingKey,
                              const_cast<CK_BYTE*>(wrapped.data), wrapped.length, attributes.data(),
                              attributes.count(), &key);
    return call.writeUlongResult(rv, key);
}

CK_RV handle_C_DeriveKey(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    CK_OBJECT_HANDLE baseKey = 0;
    hsmproxy::RpcTemplate attributes;
    CK_RV rv = CKR_OK;
    if (!call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    // The base key's handle comes before the template for the new key, as the unwrapping key does
    // in handle_C_UnwrapKey.
    if (!call.in.readUlong(baseKey) || !call.in.readAttributeArray(attributes) ||
        !call.complete()) {
        return call.malformed();
    }
    CK_OBJECT_HANDLE key = 0;
    rv = call.f().C_DeriveKey(session, mechanism.get(), baseKey, attributes.data(),
                              attributes.count(), &key);
    return call.writeUlongResult(rv, key);
}

CK_RV handle_C_GenerateRandom(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcOutputBuffer output;
    if (!call.in.readUlong(session) || !call.in.readByteBuffer(output) || !call.complete()) {
        return call.malformed();
    }
    // Random bytes fill the whole buffer: less than was asked for would look like a full answer.
    if (output.length > call.maxOutputBytes()) {
        // Refused before the module is asked, so no random bytes are drawn for an answer that
        // can't be given whole. A request for exactly maxOutputBytes() still goes through.
        return CKR_DEVICE_MEMORY;
    }
    return call.produceBytes(output, [&](CK_BYTE* buffer, CK_ULONG* length) {
        // C_GenerateRandom takes the length by value and reports none back: it fills all of it or
        // fails. `*length` therefore stays as produceBytes set it.
        return call.f().C_GenerateRandom(session, buffer, *length);
    });
}

}  // namespace hsmproxyd

// The handlers of the protocol's calls, grouped as PKCS#11 groups its functions. Each one
// serves one call id of the call table (see call_context.h for the contract).
#pragma once

#include "call_context.h"

namespace hsmproxyd {

using CallHandler = CK_RV (*)(CallContext&);

// Indexed by call id; entry 0 (the error response) is null.
const CallHandler* callHandlers();

// The calls of the custom shape (hsmproxy/rpc/call_list.h), each written out in the file of its
// PKCS#11 group: general, session, object, crypto and key calls.
#define HSMPROXYD_DECLARE_custom(name) CK_RV handle_##name(CallContext& call);
#define HSMPROXYD_DECLARE_handle(name)
#define HSMPROXYD_DECLARE_sessionHandle(name)
#define HSMPROXYD_DECLARE_input(name)
#define HSMPROXYD_DECLARE_transform(name)
#define HSMPROXYD_DECLARE_output(name)
#define HSMPROXYD_DECLARE_keyedInit(name)
#define HSMPROXYD_DECLARE(id, name, request, response, shape) HSMPROXYD_DECLARE_##shape(name)
HSMPROXY_RPC_CALLS(HSMPROXYD_DECLARE)
#undef HSMPROXYD_DECLARE
#undef HSMPROXYD_DECLARE_custom
#undef HSMPROXYD_DECLARE_handle
#undef HSMPROXYD_DECLARE_sessionHandle
#undef HSMPROXYD_DECLARE_input
#undef HSMPROXYD_DECLARE_transform
#undef HSMPROXYD_DECLARE_output
#undef HSMPROXYD_DECLARE_keyedInit

// The calls that share one shape, on the function they forward to.
template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_ULONG)>
CK_RV handleUlongCall(CallContext& call) {
    CK_ULONG value = 0;
    if (!call.in.readUlong(value) || !call.complete()) {
        return call.malformed();
    }
    return (call.f().*Function)(value);
}

template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_SESSION_HANDLE, CK_ULONG)>
CK_RV handleSessionUlongCall(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    CK_ULONG value = 0;
    if (!call.in.readUlong(session) || !call.in.readUlong(value) || !call.complete()) {
        return call.malformed();
    }
    return (call.f().*Function)(session, value);
}

// The `input` shape: C_DigestUpdate, C_SignUpdate, C_VerifyUpdate, C_VerifyFinal, C_SeedRandom,
// C_InitPIN.
template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_SESSION_HANDLE, CK_BYTE*, CK_ULONG)>
CK_RV handleInputCall(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcByteView input;
    if (!call.in.readUlong(session) || !call.in.readByteArrayView(input) || !call.complete()) {
        return call.malformed();
    }
    return (call.f().*Function)(session, const_cast<CK_BYTE*>(input.data), input.length);
}

// The single-part and update calls of encryption, decryption, digesting, signing and the dual
// functions: input bytes in, output bytes out.
template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_SESSION_HANDLE, CK_BYTE*, CK_ULONG, CK_BYTE*,
                                               CK_ULONG*)>
CK_RV handleTransformCall(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcByteView input;
    hsmproxy::RpcOutputBuffer output;
    if (!call.in.readUlong(session) || !call.in.readByteArrayView(input) ||
        !call.in.readByteBuffer(output) || !call.complete()) {
        return call.malformed();
    }
    return call.produceBytes(output, [&](CK_BYTE* buffer, CK_ULONG* length) {
        return (call.f().*Function)(session, const_cast<CK_BYTE*>(input.data), input.length, buffer,
                                    length);
    });
}

// The final calls and C_GetOperationState: output bytes only.
template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_SESSION_HANDLE, CK_BYTE*, CK_ULONG*)>
CK_RV handleOutputCall(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcOutputBuffer output;
    if (!call.in.readUlong(session) || !call.in.readByteBuffer(output) || !call.complete()) {
        return call.malformed();
    }
    return call.produceBytes(output, [&](CK_BYTE* buffer, CK_ULONG* length) {
        return (call.f().*Function)(session, buffer, length);
    });
}

// The operation initialisations that take a mechanism and a key.
template <CK_RV (*CK_FUNCTION_LIST::*Function)(CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE)>
CK_RV handleKeyedInitCall(CallContext& call) {
    CK_SESSION_HANDLE session = 0;
    hsmproxy::RpcMechanism mechanism;
    CK_OBJECT_HANDLE key = 0;
    if (CK_RV rv = CKR_OK; !call.readSessionAndMechanism(session, mechanism, rv)) {
        return rv;
    }
    if (!call.in.readUlong(key) || !call.complete()) {
        return call.malformed();
    }
    return (call.f().*Function)(session, mechanism.get(), key);
}

}  // namespace hsmproxyd

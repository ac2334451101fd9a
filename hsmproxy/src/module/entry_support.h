// Checks and field helpers shared by the PKCS#11 entry points.
#pragma once

#include <string_view>

#include "call.h"
#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {

// Logs "'<condition>' not true at <function>" and gives `rv`.
inline CK_RV checkFailed(const char* condition, const char* function,
                         CK_RV rv = CKR_ARGUMENTS_BAD) {
    rpcLog("'%s' not true at %s", condition, function);
    return rv;
}

#define HSMPROXY_REQUIRE_INITIALIZED(function)                         \
    if (!::hsmproxy::g_pkcs11Initialized.load()) {                     \
        return ::hsmproxy::checkFailed("pkcs11_initialized", function, \
                                       CKR_CRYPTOKI_NOT_INITIALIZED);  \
    }

#define HSMPROXY_REQUIRE(condition, text, function)     \
    if (!(condition)) {                                 \
        return ::hsmproxy::checkFailed(text, function); \
    }

inline CK_RV written(bool ok) {
    return ok ? CKR_OK : CKR_HOST_MEMORY;
}
inline CK_RV readOk(bool ok) {
    return ok ? CKR_OK : CKR_DEVICE_ERROR;
}

// An input byte array; a null pointer with a length is a bad argument.
inline CK_RV writeInput(RpcMessage& request, const CK_BYTE* data, CK_ULONG length) {
    if (data == nullptr && length != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    return written(request.writeByteArray(data, length));
}

// An input template; a null pointer with a count is a bad argument.
inline CK_RV writeTemplate(RpcMessage& request, const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if (attributes == nullptr && count != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    return written(request.writeAttributeArray(attributes, count));
}

// Runs the steps in order and stops at the first that does not give CKR_OK.
template <typename... Steps>
CK_RV allOf(Steps&&... steps) {
    CK_RV rv = CKR_OK;
    ((rv == CKR_OK ? (rv = steps(), 0) : 0), ...);
    return rv;
}

// A single value read into an out-pointer, which may only be found null here.
inline CK_RV readUlongInto(RpcMessage& response, CK_ULONG* out) {
    if (out == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    return readOk(response.readUlong(*out));
}

// An `ay` output into a caller buffer whose capacity is *length.
inline CK_RV readOutput(RpcMessage& response, CK_BYTE* buffer, CK_ULONG* length) {
    if (length == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    return response.readByteArray(buffer, *length, length);
}

inline CK_RV noFields(RpcMessage&) {
    return CKR_OK;
}

// The signature a call has in the call table; the common forms below are checked against it at
// compile time, so that no entry point forwards under the id of a call of another form.
template <uint32_t CallId>
constexpr bool signatureIs(std::string_view request, std::string_view response) {
    return request == kRpcCallTable[CallId].request && response == kRpcCallTable[CallId].response;
}

// The common forms of call.
template <uint32_t CallId>
CK_RV forwardHandle(CK_ULONG handle) {
    static_assert(signatureIs<CallId>("u", ""));
    return forwardCall(
        CallId, [&](RpcMessage& request) { return written(request.writeUlong(handle)); }, noFields);
}

// With a key, or for C_DigestInit without one.
template <uint32_t CallId>
CK_RV forwardOperationInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                           CK_OBJECT_HANDLE key = CK_INVALID_HANDLE) {
    constexpr bool withKey = signatureIs<CallId>("uMu", "");
    static_assert(withKey || signatureIs<CallId>("uM", ""));
    return forwardCall(
        CallId,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return request.writeMechanism(mechanism); },
                         [&] { return withKey ? written(request.writeUlong(key)) : CKR_OK; });
        },
        noFields);
}

template <uint32_t CallId>
CK_RV forwardDataOut(CK_SESSION_HANDLE session, CK_BYTE_PTR input, CK_ULONG inputLength,
                     CK_BYTE_PTR output, CK_ULONG_PTR outputLength) {
    static_assert(signatureIs<CallId>("uayfy", "ay"));
    return forwardCall(
        CallId,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeInput(request, input, inputLength); },
                         [&] { return written(request.writeByteBuffer(output, outputLength)); });
        },
        [&](RpcMessage& response) { return readOutput(response, output, outputLength); });
}

template <uint32_t CallId>
CK_RV forwardFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR output, CK_ULONG_PTR outputLength) {
    static_assert(signatureIs<CallId>("ufy", "ay"));
    return forwardCall(
        CallId,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) &&
                           request.writeByteBuffer(output, outputLength));
        },
        [&](RpcMessage& response) { return readOutput(response, output, outputLength); });
}

template <uint32_t CallId>
CK_RV forwardDataIn(CK_SESSION_HANDLE session, CK_BYTE_PTR input, CK_ULONG inputLength) {
    static_assert(signatureIs<CallId>("uay", ""));
    return forwardCall(
        CallId,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeInput(request, input, inputLength); });
        },
        noFields);
}

}  // namespace hsmproxy

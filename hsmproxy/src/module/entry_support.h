// Checks and field helpers shared by the PKCS#11 entry points.
#pragma once

#include <string_view>

#include "call.h"
#include "hsmproxy/rpc/log.h"
#include "module_state.h"

namespace hsmproxy {

// Logs "'<condition>' not true at <function>" and gives `rv`.
inline CK_RV check_failed(const char* condition, const char* function,
                          CK_RV rv = CKR_ARGUMENTS_BAD) {
    rpc_log("'%s' not true at %s", condition, function);
    return rv;
}

#define HSMPROXY_REQUIRE_INITIALIZED(function)                          \
    if (!::hsmproxy::pkcs11_initialized.load()) {                       \
        return ::hsmproxy::check_failed("pkcs11_initialized", function, \
                                        CKR_CRYPTOKI_NOT_INITIALIZED);  \
    }

#define HSMPROXY_REQUIRE(condition, text, function)      \
    if (!(condition)) {                                  \
        return ::hsmproxy::check_failed(text, function); \
    }

inline CK_RV written(bool ok) {
    return ok ? CKR_OK : CKR_HOST_MEMORY;
}
inline CK_RV read_ok(bool ok) {
    return ok ? CKR_OK : CKR_DEVICE_ERROR;
}

// An input byte array; a null pointer with a length is a bad argument.
inline CK_RV write_input(rpc_message& request, const CK_BYTE* data, CK_ULONG length) {
    if (data == nullptr && length != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    return written(request.write_byte_array(data, length));
}

// An input template; a null pointer with a count is a bad argument.
inline CK_RV write_template(rpc_message& request, const CK_ATTRIBUTE* attributes, CK_ULONG count) {
    if (attributes == nullptr && count != 0) {
        return CKR_ARGUMENTS_BAD;
    }
    return written(request.write_attribute_array(attributes, count));
}

// Runs the steps in order and stops at the first that does not give CKR_OK.
template <typename... Steps>
CK_RV all_of(Steps&&... steps) {
    CK_RV rv = CKR_OK;
    ((rv == CKR_OK ? (rv = steps(), 0) : 0), ...);
    return rv;
}

// A single value read into an out-pointer, which may only be found null here.
inline CK_RV read_ulong_into(rpc_message& response, CK_ULONG* out) {
    if (out == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    return read_ok(response.read_ulong(*out));
}

// An `ay` output into a caller buffer whose capacity is *length.
inline CK_RV read_output(rpc_message& response, CK_BYTE* buffer, CK_ULONG* length) {
    if (length == nullptr) {
        return CKR_ARGUMENTS_BAD;
    }
    return response.read_byte_array(buffer, *length, length);
}

inline CK_RV no_fields(rpc_message&) {
    return CKR_OK;
}

// The signature a call has in the call table; the common forms below are checked against it at
// compile time, so that no entry point forwards under the id of a call of another form.
template <uint32_t CallId>
constexpr bool signature_is(std::string_view request, std::string_view response) {
    return request == rpc_call_table[CallId].request && response == rpc_call_table[CallId].response;
}

// The common forms of call.
template <uint32_t CallId>
CK_RV forward_handle(CK_ULONG handle) {
    static_assert(signature_is<CallId>("u", ""));
    return forward_call(
        CallId, [&](rpc_message& request) { return written(request.write_ulong(handle)); },
        no_fields);
}

// With a key, or for C_DigestInit without one.
template <uint32_t CallId>
CK_RV forward_operation_init(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                             CK_OBJECT_HANDLE key = CK_INVALID_HANDLE) {
    constexpr bool with_key = signature_is<CallId>("uMu", "");
    static_assert(with_key || signature_is<CallId>("uM", ""));
    return forward_call(
        CallId,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] { return with_key ? written(request.write_ulong(key)) : CKR_OK; });
        },
        no_fields);
}

template <uint32_t CallId>
CK_RV forward_data_out(CK_SESSION_HANDLE session, CK_BYTE_PTR input, CK_ULONG input_length,
                       CK_BYTE_PTR output, CK_ULONG_PTR output_length) {
    static_assert(signature_is<CallId>("uayfy", "ay"));
    return forward_call(
        CallId,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return write_input(request, input, input_length); },
                [&] { return written(request.write_byte_buffer(output, output_length)); });
        },
        [&](rpc_message& response) { return read_output(response, output, output_length); });
}

template <uint32_t CallId>
CK_RV forward_final(CK_SESSION_HANDLE session, CK_BYTE_PTR output, CK_ULONG_PTR output_length) {
    static_assert(signature_is<CallId>("ufy", "ay"));
    return forward_call(
        CallId,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return written(request.write_byte_buffer(output, output_length)); });
        },
        [&](rpc_message& response) { return read_output(response, output, output_length); });
}

template <uint32_t CallId>
CK_RV forward_data_in(CK_SESSION_HANDLE session, CK_BYTE_PTR input, CK_ULONG input_length) {
    static_assert(signature_is<CallId>("uay", ""));
    return forward_call(
        CallId,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_input(request, input, input_length); });
        },
        no_fields);
}

}  // namespace hsmproxy

#include "entry_support.h"

namespace hsmproxy {

CK_RV forward_handle(uint32_t call_id, CK_ULONG handle) {
    return forward_call(
        call_id, [&](rpc_message& request) { return written(request.write_ulong(handle)); },
        no_fields);
}

CK_RV forward_operation_init(uint32_t call_id, CK_SESSION_HANDLE session,
                             CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key) {
    bool with_key = call_id != RPC_CALL_C_DigestInit;
    return forward_call(
        call_id,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return request.write_mechanism(mechanism); },
                          [&] { return with_key ? written(request.write_ulong(key)) : CKR_OK; });
        },
        no_fields);
}

CK_RV forward_data_out(uint32_t call_id, CK_SESSION_HANDLE session, CK_BYTE_PTR input,
                       CK_ULONG input_length, CK_BYTE_PTR output, CK_ULONG_PTR output_length) {
    return forward_call(
        call_id,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return write_input(request, input, input_length); },
                [&] { return written(request.write_byte_buffer(output, output_length)); });
        },
        [&](rpc_message& response) { return read_output(response, output, output_length); });
}

CK_RV forward_final(uint32_t call_id, CK_SESSION_HANDLE session, CK_BYTE_PTR output,
                    CK_ULONG_PTR output_length) {
    return forward_call(
        call_id,
        [&](rpc_message& request) {
            return all_of(
                [&] { return written(request.write_ulong(session)); },
                [&] { return written(request.write_byte_buffer(output, output_length)); });
        },
        [&](rpc_message& response) { return read_output(response, output, output_length); });
}

CK_RV forward_data_in(uint32_t call_id, CK_SESSION_HANDLE session, CK_BYTE_PTR input,
                      CK_ULONG input_length) {
    return forward_call(
        call_id,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_input(request, input, input_length); });
        },
        no_fields);
}

}  // namespace hsmproxy

// Encryption, decryption, digests, signatures and verification.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_EncryptInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptInit");
    return forward_operation_init<RPC_CALL_C_EncryptInit>(session, mechanism, key);
}

CK_RV rpc_C_DecryptInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptInit");
    return forward_operation_init<RPC_CALL_C_DecryptInit>(session, mechanism, key);
}

CK_RV rpc_C_SignInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignInit");
    return forward_operation_init<RPC_CALL_C_SignInit>(session, mechanism, key);
}

CK_RV rpc_C_SignRecoverInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                            CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignRecoverInit");
    return forward_operation_init<RPC_CALL_C_SignRecoverInit>(session, mechanism, key);
}

CK_RV rpc_C_VerifyInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                       CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyInit");
    return forward_operation_init<RPC_CALL_C_VerifyInit>(session, mechanism, key);
}

CK_RV rpc_C_VerifyRecoverInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                              CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyRecoverInit");
    return forward_operation_init<RPC_CALL_C_VerifyRecoverInit>(session, mechanism, key);
}

CK_RV rpc_C_DigestInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestInit");
    return forward_operation_init<RPC_CALL_C_DigestInit>(session, mechanism);
}

CK_RV rpc_C_Encrypt(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG data_len,
                    CK_BYTE_PTR encrypted_data, CK_ULONG_PTR encrypted_data_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Encrypt");
    return forward_data_out<RPC_CALL_C_Encrypt>(session, data, data_len, encrypted_data,
                                                encrypted_data_len);
}

CK_RV rpc_C_EncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len,
                          CK_BYTE_PTR encrypted_part, CK_ULONG_PTR encrypted_part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptUpdate");
    return forward_data_out<RPC_CALL_C_EncryptUpdate>(session, part, part_len, encrypted_part,
                                                      encrypted_part_len);
}

CK_RV rpc_C_Decrypt(CK_SESSION_HANDLE session, CK_BYTE_PTR encrypted_data,
                    CK_ULONG encrypted_data_len, CK_BYTE_PTR data, CK_ULONG_PTR data_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Decrypt");
    return forward_data_out<RPC_CALL_C_Decrypt>(session, encrypted_data, encrypted_data_len, data,
                                                data_len);
}

CK_RV rpc_C_DecryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encrypted_part,
                          CK_ULONG encrypted_part_len, CK_BYTE_PTR part, CK_ULONG_PTR part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptUpdate");
    return forward_data_out<RPC_CALL_C_DecryptUpdate>(session, encrypted_part, encrypted_part_len,
                                                      part, part_len);
}

CK_RV rpc_C_Digest(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG data_len,
                   CK_BYTE_PTR digest, CK_ULONG_PTR digest_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Digest");
    return forward_data_out<RPC_CALL_C_Digest>(session, data, data_len, digest, digest_len);
}

CK_RV rpc_C_Sign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG data_len,
                 CK_BYTE_PTR signature, CK_ULONG_PTR signature_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Sign");
    return forward_data_out<RPC_CALL_C_Sign>(session, data, data_len, signature, signature_len);
}

CK_RV rpc_C_SignRecover(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG data_len,
                        CK_BYTE_PTR signature, CK_ULONG_PTR signature_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignRecover");
    return forward_data_out<RPC_CALL_C_SignRecover>(session, data, data_len, signature,
                                                    signature_len);
}

CK_RV rpc_C_VerifyRecover(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG signature_len,
                          CK_BYTE_PTR data, CK_ULONG_PTR data_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyRecover");
    return forward_data_out<RPC_CALL_C_VerifyRecover>(session, signature, signature_len, data,
                                                      data_len);
}

CK_RV rpc_C_DigestEncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len,
                                CK_BYTE_PTR encrypted_part, CK_ULONG_PTR encrypted_part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestEncryptUpdate");
    return forward_data_out<RPC_CALL_C_DigestEncryptUpdate>(session, part, part_len, encrypted_part,
                                                            encrypted_part_len);
}

CK_RV rpc_C_DecryptDigestUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encrypted_part,
                                CK_ULONG encrypted_part_len, CK_BYTE_PTR part,
                                CK_ULONG_PTR part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptDigestUpdate");
    return forward_data_out<RPC_CALL_C_DecryptDigestUpdate>(session, encrypted_part,
                                                            encrypted_part_len, part, part_len);
}

CK_RV rpc_C_SignEncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len,
                              CK_BYTE_PTR encrypted_part, CK_ULONG_PTR encrypted_part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignEncryptUpdate");
    return forward_data_out<RPC_CALL_C_SignEncryptUpdate>(session, part, part_len, encrypted_part,
                                                          encrypted_part_len);
}

CK_RV rpc_C_DecryptVerifyUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encrypted_part,
                                CK_ULONG encrypted_part_len, CK_BYTE_PTR part,
                                CK_ULONG_PTR part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptVerifyUpdate");
    return forward_data_out<RPC_CALL_C_DecryptVerifyUpdate>(session, encrypted_part,
                                                            encrypted_part_len, part, part_len);
}

CK_RV rpc_C_EncryptFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR last_encrypted_part,
                         CK_ULONG_PTR last_encrypted_part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptFinal");
    return forward_final<RPC_CALL_C_EncryptFinal>(session, last_encrypted_part,
                                                  last_encrypted_part_len);
}

CK_RV rpc_C_DecryptFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR last_part,
                         CK_ULONG_PTR last_part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptFinal");
    return forward_final<RPC_CALL_C_DecryptFinal>(session, last_part, last_part_len);
}

CK_RV rpc_C_DigestFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR digest, CK_ULONG_PTR digest_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestFinal");
    return forward_final<RPC_CALL_C_DigestFinal>(session, digest, digest_len);
}

CK_RV rpc_C_SignFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature,
                      CK_ULONG_PTR signature_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignFinal");
    return forward_final<RPC_CALL_C_SignFinal>(session, signature, signature_len);
}

CK_RV rpc_C_DigestUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestUpdate");
    return forward_data_in<RPC_CALL_C_DigestUpdate>(session, part, part_len);
}

CK_RV rpc_C_VerifyUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyUpdate");
    return forward_data_in<RPC_CALL_C_VerifyUpdate>(session, part, part_len);
}

CK_RV rpc_C_SignUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG part_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignUpdate");
    HSMPROXY_REQUIRE(part_len != 0, "part_len", "rpc_C_SignUpdate");
    return forward_data_in<RPC_CALL_C_SignUpdate>(session, part, part_len);
}

CK_RV rpc_C_VerifyFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG signature_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyFinal");
    return forward_data_in<RPC_CALL_C_VerifyFinal>(session, signature, signature_len);
}

CK_RV rpc_C_Verify(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG data_len,
                   CK_BYTE_PTR signature, CK_ULONG signature_len) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Verify");
    return forward_call(
        RPC_CALL_C_Verify,
        [&](rpc_message& request) {
            return all_of([&] { return written(request.write_ulong(session)); },
                          [&] { return write_input(request, data, data_len); },
                          [&] { return write_input(request, signature, signature_len); });
        },
        no_fields);
}

CK_RV rpc_C_DigestKey(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestKey");
    return forward_call(
        RPC_CALL_C_DigestKey,
        [&](rpc_message& request) {
            return written(request.write_ulong(session) && request.write_ulong(key));
        },
        no_fields);
}

}  // namespace hsmproxy

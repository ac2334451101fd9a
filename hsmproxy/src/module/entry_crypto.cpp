// Encryption, decryption, digests, signatures and verification.
#include "entry_points.h"
#include "entry_support.h"

namespace hsmproxy {

CK_RV rpc_C_EncryptInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptInit");
    return forwardOperationInit<kRpcCall_C_EncryptInit>(session, mechanism, key);
}

CK_RV rpc_C_DecryptInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                        CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptInit");
    return forwardOperationInit<kRpcCall_C_DecryptInit>(session, mechanism, key);
}

CK_RV rpc_C_SignInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism, CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignInit");
    return forwardOperationInit<kRpcCall_C_SignInit>(session, mechanism, key);
}

CK_RV rpc_C_SignRecoverInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                            CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignRecoverInit");
    return forwardOperationInit<kRpcCall_C_SignRecoverInit>(session, mechanism, key);
}

CK_RV rpc_C_VerifyInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                       CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyInit");
    return forwardOperationInit<kRpcCall_C_VerifyInit>(session, mechanism, key);
}

CK_RV rpc_C_VerifyRecoverInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism,
                              CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyRecoverInit");
    return forwardOperationInit<kRpcCall_C_VerifyRecoverInit>(session, mechanism, key);
}

CK_RV rpc_C_DigestInit(CK_SESSION_HANDLE session, CK_MECHANISM_PTR mechanism) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestInit");
    return forwardOperationInit<kRpcCall_C_DigestInit>(session, mechanism);
}

CK_RV rpc_C_Encrypt(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLen,
                    CK_BYTE_PTR encryptedData, CK_ULONG_PTR encryptedDataLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Encrypt");
    return forwardDataOut<kRpcCall_C_Encrypt>(session, data, dataLen, encryptedData,
                                              encryptedDataLen);
}

CK_RV rpc_C_EncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen,
                          CK_BYTE_PTR encryptedPart, CK_ULONG_PTR encryptedPartLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptUpdate");
    return forwardDataOut<kRpcCall_C_EncryptUpdate>(session, part, partLen, encryptedPart,
                                                    encryptedPartLen);
}

CK_RV rpc_C_Decrypt(CK_SESSION_HANDLE session, CK_BYTE_PTR encryptedData, CK_ULONG encryptedDataLen,
                    CK_BYTE_PTR data, CK_ULONG_PTR dataLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Decrypt");
    return forwardDataOut<kRpcCall_C_Decrypt>(session, encryptedData, encryptedDataLen, data,
                                              dataLen);
}

CK_RV rpc_C_DecryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encryptedPart,
                          CK_ULONG encryptedPartLen, CK_BYTE_PTR part, CK_ULONG_PTR partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptUpdate");
    return forwardDataOut<kRpcCall_C_DecryptUpdate>(session, encryptedPart, encryptedPartLen, part,
                                                    partLen);
}

CK_RV rpc_C_Digest(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLen,
                   CK_BYTE_PTR digest, CK_ULONG_PTR digestLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Digest");
    return forwardDataOut<kRpcCall_C_Digest>(session, data, dataLen, digest, digestLen);
}

CK_RV rpc_C_Sign(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLen,
                 CK_BYTE_PTR signature, CK_ULONG_PTR signatureLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Sign");
    return forwardDataOut<kRpcCall_C_Sign>(session, data, dataLen, signature, signatureLen);
}

CK_RV rpc_C_SignRecover(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLen,
                        CK_BYTE_PTR signature, CK_ULONG_PTR signatureLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignRecover");
    return forwardDataOut<kRpcCall_C_SignRecover>(session, data, dataLen, signature, signatureLen);
}

CK_RV rpc_C_VerifyRecover(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG signatureLen,
                          CK_BYTE_PTR data, CK_ULONG_PTR dataLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyRecover");
    return forwardDataOut<kRpcCall_C_VerifyRecover>(session, signature, signatureLen, data,
                                                    dataLen);
}

CK_RV rpc_C_DigestEncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen,
                                CK_BYTE_PTR encryptedPart, CK_ULONG_PTR encryptedPartLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestEncryptUpdate");
    return forwardDataOut<kRpcCall_C_DigestEncryptUpdate>(session, part, partLen, encryptedPart,
                                                          encryptedPartLen);
}

CK_RV rpc_C_DecryptDigestUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encryptedPart,
                                CK_ULONG encryptedPartLen, CK_BYTE_PTR part, CK_ULONG_PTR partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptDigestUpdate");
    return forwardDataOut<kRpcCall_C_DecryptDigestUpdate>(session, encryptedPart, encryptedPartLen,
                                                          part, partLen);
}

CK_RV rpc_C_SignEncryptUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen,
                              CK_BYTE_PTR encryptedPart, CK_ULONG_PTR encryptedPartLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignEncryptUpdate");
    return forwardDataOut<kRpcCall_C_SignEncryptUpdate>(session, part, partLen, encryptedPart,
                                                        encryptedPartLen);
}

CK_RV rpc_C_DecryptVerifyUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR encryptedPart,
                                CK_ULONG encryptedPartLen, CK_BYTE_PTR part, CK_ULONG_PTR partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptVerifyUpdate");
    return forwardDataOut<kRpcCall_C_DecryptVerifyUpdate>(session, encryptedPart, encryptedPartLen,
                                                          part, partLen);
}

CK_RV rpc_C_EncryptFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR lastEncryptedPart,
                         CK_ULONG_PTR lastEncryptedPartLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_EncryptFinal");
    return forwardFinal<kRpcCall_C_EncryptFinal>(session, lastEncryptedPart, lastEncryptedPartLen);
}

CK_RV rpc_C_DecryptFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR lastPart,
                         CK_ULONG_PTR lastPartLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DecryptFinal");
    return forwardFinal<kRpcCall_C_DecryptFinal>(session, lastPart, lastPartLen);
}

CK_RV rpc_C_DigestFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR digest, CK_ULONG_PTR digestLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestFinal");
    return forwardFinal<kRpcCall_C_DigestFinal>(session, digest, digestLen);
}

CK_RV rpc_C_SignFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG_PTR signatureLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignFinal");
    return forwardFinal<kRpcCall_C_SignFinal>(session, signature, signatureLen);
}

CK_RV rpc_C_DigestUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestUpdate");
    return forwardDataIn<kRpcCall_C_DigestUpdate>(session, part, partLen);
}

CK_RV rpc_C_VerifyUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyUpdate");
    return forwardDataIn<kRpcCall_C_VerifyUpdate>(session, part, partLen);
}

CK_RV rpc_C_SignUpdate(CK_SESSION_HANDLE session, CK_BYTE_PTR part, CK_ULONG partLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_SignUpdate");
    HSMPROXY_REQUIRE(partLen != 0, "part_len", "rpc_C_SignUpdate");
    return forwardDataIn<kRpcCall_C_SignUpdate>(session, part, partLen);
}

CK_RV rpc_C_VerifyFinal(CK_SESSION_HANDLE session, CK_BYTE_PTR signature, CK_ULONG signatureLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_VerifyFinal");
    return forwardDataIn<kRpcCall_C_VerifyFinal>(session, signature, signatureLen);
}

CK_RV rpc_C_Verify(CK_SESSION_HANDLE session, CK_BYTE_PTR data, CK_ULONG dataLen,
                   CK_BYTE_PTR signature, CK_ULONG signatureLen) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Verify");
    return forwardCall(
        kRpcCall_C_Verify,
        [&](RpcMessage& request) {
            return allOf([&] { return written(request.writeUlong(session)); },
                         [&] { return writeInput(request, data, dataLen); },
                         [&] { return writeInput(request, signature, signatureLen); });
        },
        noFields);
}

CK_RV rpc_C_DigestKey(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_DigestKey");
    return forwardCall(
        kRpcCall_C_DigestKey,
        [&](RpcMessage& request) {
            return written(request.writeUlong(session) && request.writeUlong(key));
        },
        noFields);
}

}  // namespace hsmproxy

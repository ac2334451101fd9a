// rpc_call_table: the 68 calls of the protocol, one row per call id, with the signature letters
// of the request and of a successful response ("" = no fields). Row 0, "ERROR", stands for the
// error response (call id 0, then one `u` holding the PKCS#11 return value, never 0).
//
// Signature alphabet: u = 64-bit big-endian, y = byte, v = version (2 bytes), s = space-padded
// string (byte array of a fixed length), ay = byte array with a present/valid byte, fy = output
// buffer description, fu = output ulong-array capacity, au = ulong array, aA = attribute array,
// fA = attribute buffer description, M = mechanism. See message.h for each layout.
#pragma once

#include <cstdint>

namespace hsmproxy {

enum rpc_call_id : uint32_t {
    RPC_CALL_ERROR = 0,
    RPC_CALL_C_Initialize = 1,
    RPC_CALL_C_Finalize = 2,
    RPC_CALL_C_GetInfo = 3,
    RPC_CALL_C_GetSlotList = 4,
    RPC_CALL_C_GetSlotInfo = 5,
    RPC_CALL_C_GetTokenInfo = 6,
    RPC_CALL_C_GetMechanismList = 7,
    RPC_CALL_C_GetMechanismInfo = 8,
    RPC_CALL_C_InitToken = 9,
    RPC_CALL_C_WaitForSlotEvent = 10,
    RPC_CALL_C_OpenSession = 11,
    RPC_CALL_C_CloseSession = 12,
    RPC_CALL_C_CloseAllSessions = 13,
    RPC_CALL_C_GetFunctionStatus = 14,
    RPC_CALL_C_CancelFunction = 15,
    RPC_CALL_C_GetSessionInfo = 16,
    RPC_CALL_C_InitPIN = 17,
    RPC_CALL_C_SetPIN = 18,
    RPC_CALL_C_GetOperationState = 19,
    RPC_CALL_C_SetOperationState = 20,
    RPC_CALL_C_Login = 21,
    RPC_CALL_C_Logout = 22,
    RPC_CALL_C_CreateObject = 23,
    RPC_CALL_C_CopyObject = 24,
    RPC_CALL_C_DestroyObject = 25,
    RPC_CALL_C_GetObjectSize = 26,
    RPC_CALL_C_GetAttributeValue = 27,
    RPC_CALL_C_SetAttributeValue = 28,
    RPC_CALL_C_FindObjectsInit = 29,
    RPC_CALL_C_FindObjects = 30,
    RPC_CALL_C_FindObjectsFinal = 31,
    RPC_CALL_C_EncryptInit = 32,
    RPC_CALL_C_Encrypt = 33,
    RPC_CALL_C_EncryptUpdate = 34,
    RPC_CALL_C_EncryptFinal = 35,
    RPC_CALL_C_DecryptInit = 36,
    RPC_CALL_C_Decrypt = 37,
    RPC_CALL_C_DecryptUpdate = 38,
    RPC_CALL_C_DecryptFinal = 39,
    RPC_CALL_C_DigestInit = 40,
    RPC_CALL_C_Digest = 41,
    RPC_CALL_C_DigestUpdate = 42,
    RPC_CALL_C_DigestKey = 43,
    RPC_CALL_C_DigestFinal = 44,
    RPC_CALL_C_SignInit = 45,
    RPC_CALL_C_Sign = 46,
    RPC_CALL_C_SignUpdate = 47,
    RPC_CALL_C_SignFinal = 48,
    RPC_CALL_C_SignRecoverInit = 49,
    RPC_CALL_C_SignRecover = 50,
    RPC_CALL_C_VerifyInit = 51,
    RPC_CALL_C_Verify = 52,
    RPC_CALL_C_VerifyUpdate = 53,
    RPC_CALL_C_VerifyFinal = 54,
    RPC_CALL_C_VerifyRecoverInit = 55,
    RPC_CALL_C_VerifyRecover = 56,
    RPC_CALL_C_DigestEncryptUpdate = 57,
    RPC_CALL_C_DecryptDigestUpdate = 58,
    RPC_CALL_C_SignEncryptUpdate = 59,
    RPC_CALL_C_DecryptVerifyUpdate = 60,
    RPC_CALL_C_GenerateKey = 61,
    RPC_CALL_C_GenerateKeyPair = 62,
    RPC_CALL_C_WrapKey = 63,
    RPC_CALL_C_UnwrapKey = 64,
    RPC_CALL_C_DeriveKey = 65,
    RPC_CALL_C_SeedRandom = 66,
    RPC_CALL_C_GenerateRandom = 67,
    RPC_CALL_MAX = 67,
};

struct rpc_call {
    uint32_t id;
    const char* name;
    const char* request;
    const char* response;
};

inline constexpr uint32_t kRpcCallCount = RPC_CALL_MAX + 1;

extern const rpc_call rpc_call_table[kRpcCallCount];

}  // namespace hsmproxy

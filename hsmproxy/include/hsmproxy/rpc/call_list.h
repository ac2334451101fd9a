// The protocol's calls, written down once: every list of calls at both ends (the call ids, the
// codec's signature table, the module's entry points and function list, the daemon's handlers) is
// made from this list or checked against it at compile time.
//
// HSMPROXY_RPC_CALLS(X) expands X(id, name, request, response, shape) for the 67 calls in id
// order. `request` and `response` are the signature letters (call_table.h); `shape` names the
// common form of a call that both ends serve alike, `custom` one that each end writes out:
//   handle          one `u` in, nothing out                 (C_CloseSession(session))
//   sessionHandle   two `u` in, nothing out                 (C_DestroyObject(session, object))
//   input           session and input bytes, nothing out    (C_SignUpdate)
//   transform       session, input bytes, output bytes      (C_Sign)
//   output          session, output bytes                   (C_SignFinal)
//   keyedInit       session, mechanism, key                 (C_SignInit)
#pragma once

#define HSMPROXY_RPC_CALLS(X)                               \
    X(1, C_Initialize, "ay", "", custom)                    \
    X(2, C_Finalize, "", "", custom)                        \
    X(3, C_GetInfo, "", "vsusv", custom)                    \
    X(4, C_GetSlotList, "yfu", "au", custom)                \
    X(5, C_GetSlotInfo, "u", "ssuvv", custom)               \
    X(6, C_GetTokenInfo, "u", "ssssuuuuuuuuuuuvvs", custom) \
    X(7, C_GetMechanismList, "ufu", "au", custom)           \
    X(8, C_GetMechanismInfo, "uu", "uuu", custom)           \
    X(9, C_InitToken, "uays", "", custom)                   \
    X(10, C_WaitForSlotEvent, "u", "u", custom)             \
    X(11, C_OpenSession, "uu", "u", custom)                 \
    X(12, C_CloseSession, "u", "", handle)                  \
    X(13, C_CloseAllSessions, "u", "", handle)              \
    X(14, C_GetFunctionStatus, "u", "", handle)             \
    X(15, C_CancelFunction, "u", "", handle)                \
    X(16, C_GetSessionInfo, "u", "uuuu", custom)            \
    X(17, C_InitPIN, "uay", "", input)                      \
    X(18, C_SetPIN, "uayay", "", custom)                    \
    X(19, C_GetOperationState, "ufy", "ay", output)         \
    X(20, C_SetOperationState, "uayuu", "", custom)         \
    X(21, C_Login, "uuay", "", custom)                      \
    X(22, C_Logout, "u", "", handle)                        \
    X(23, C_CreateObject, "uaA", "u", custom)               \
    X(24, C_CopyObject, "uuaA", "u", custom)                \
    X(25, C_DestroyObject, "uu", "", sessionHandle)         \
    X(26, C_GetObjectSize, "uu", "u", custom)               \
    X(27, C_GetAttributeValue, "uufA", "aAu", custom)       \
    X(28, C_SetAttributeValue, "uuaA", "", custom)          \
    X(29, C_FindObjectsInit, "uaA", "", custom)             \
    X(30, C_FindObjects, "ufu", "au", custom)               \
    X(31, C_FindObjectsFinal, "u", "", handle)              \
    X(32, C_EncryptInit, "uMu", "", keyedInit)              \
    X(33, C_Encrypt, "uayfy", "ay", transform)              \
    X(34, C_EncryptUpdate, "uayfy", "ay", transform)        \
    X(35, C_EncryptFinal, "ufy", "ay", output)              \
    X(36, C_DecryptInit, "uMu", "", keyedInit)              \
    X(37, C_Decrypt, "uayfy", "ay", transform)              \
    X(38, C_DecryptUpdate, "uayfy", "ay", transform)        \
    X(39, C_DecryptFinal, "ufy", "ay", output)              \
    X(40, C_DigestInit, "uM", "", custom)                   \
    X(41, C_Digest, "uayfy", "ay", transform)               \
    X(42, C_DigestUpdate, "uay", "", input)                 \
    X(43, C_DigestKey, "uu", "", sessionHandle)             \
    X(44, C_DigestFinal, "ufy", "ay", output)               \
    X(45, C_SignInit, "uMu", "", keyedInit)                 \
    X(46, C_Sign, "uayfy", "ay", transform)                 \
    X(47, C_SignUpdate, "uay", "", input)                   \
    X(48, C_SignFinal, "ufy", "ay", output)                 \
    X(49, C_SignRecoverInit, "uMu", "", keyedInit)          \
    X(50, C_SignRecover, "uayfy", "ay", transform)          \
    X(51, C_VerifyInit, "uMu", "", keyedInit)               \
    X(52, C_Verify, "uayay", "", custom)                    \
    X(53, C_VerifyUpdate, "uay", "", input)                 \
    X(54, C_VerifyFinal, "uay", "", input)                  \
    X(55, C_VerifyRecoverInit, "uMu", "", keyedInit)        \
    X(56, C_VerifyRecover, "uayfy", "ay", transform)        \
    X(57, C_DigestEncryptUpdate, "uayfy", "ay", transform)  \
    X(58, C_DecryptDigestUpdate, "uayfy", "ay", transform)  \
    X(59, C_SignEncryptUpdate, "uayfy", "ay", transform)    \
    X(60, C_DecryptVerifyUpdate, "uayfy", "ay", transform)  \
    X(61, C_GenerateKey, "uMaA", "u", custom)               \
    X(62, C_GenerateKeyPair, "uMaAaA", "uu", custom)        \
    X(63, C_WrapKey, "uMuufy", "ay", custom)                \
    X(64, C_UnwrapKey, "uMuayaA", "u", custom)              \
    X(65, C_DeriveKey, "uMuaA", "u", custom)                \
    X(66, C_SeedRandom, "uay", "", input)                   \
    X(67, C_GenerateRandom, "ufy", "ay", custom)

// Feeds arbitrary request messages to the daemon's dispatcher. The module under it answers every
// call with the result chosen by the input's first byte and leaves the outputs as the daemon
// prepared them, so the response writers run on whatever the requests decoded to.
#include <cstddef>
#include <cstdint>

#include "hsmproxy/rpc/log.h"
#include "log.h"
#include "request_dispatcher.h"

namespace {

// Read by every stub, and set anew for each input before the dispatcher runs.
CK_RV g_result = CKR_OK;

// The parameter types are deduced from the function pointer it is assigned to, so this one
// template fits all the PKCS#11 signatures. The arguments are ignored and no output is written.
template <typename... Arguments>
CK_RV answer(Arguments...) {
    return g_result;
}

CK_FUNCTION_LIST makeModule() {
    // The braces set every pointer to null first. C_GetFunctionList has no stub below and so stays
    // null.
    CK_FUNCTION_LIST list{};
    list.version = {2, 20};
// Assigning by member name lets the compiler pick the matching instance of the template for each
// entry.
#define HSMPROXYD_FUZZ_STUB(name) list.name = answer;
    HSMPROXYD_FUZZ_STUB(C_Initialize)
    HSMPROXYD_FUZZ_STUB(C_Finalize)
    HSMPROXYD_FUZZ_STUB(C_GetInfo)
    HSMPROXYD_FUZZ_STUB(C_GetSlotList)
    HSMPROXYD_FUZZ_STUB(C_GetSlotInfo)
    HSMPROXYD_FUZZ_STUB(C_GetTokenInfo)
    HSMPROXYD_FUZZ_STUB(C_GetMechanismList)
    HSMPROXYD_FUZZ_STUB(C_GetMechanismInfo)
    HSMPROXYD_FUZZ_STUB(C_InitToken)
    HSMPROXYD_FUZZ_STUB(C_InitPIN)
    HSMPROXYD_FUZZ_STUB(C_SetPIN)
    HSMPROXYD_FUZZ_STUB(C_OpenSession)
    HSMPROXYD_FUZZ_STUB(C_CloseSession)
    HSMPROXYD_FUZZ_STUB(C_CloseAllSessions)
    HSMPROXYD_FUZZ_STUB(C_GetSessionInfo)
    HSMPROXYD_FUZZ_STUB(C_GetOperationState)
    HSMPROXYD_FUZZ_STUB(C_SetOperationState)
    HSMPROXYD_FUZZ_STUB(C_Login)
    HSMPROXYD_FUZZ_STUB(C_Logout)
    HSMPROXYD_FUZZ_STUB(C_CreateObject)
    HSMPROXYD_FUZZ_STUB(C_CopyObject)
    HSMPROXYD_FUZZ_STUB(C_DestroyObject)
    HSMPROXYD_FUZZ_STUB(C_GetObjectSize)
    HSMPROXYD_FUZZ_STUB(C_GetAttributeValue)
    HSMPROXYD_FUZZ_STUB(C_SetAttributeValue)
    HSMPROXYD_FUZZ_STUB(C_FindObjectsInit)
    HSMPROXYD_FUZZ_STUB(C_FindObjects)
    HSMPROXYD_FUZZ_STUB(C_FindObjectsFinal)
    HSMPROXYD_FUZZ_STUB(C_EncryptInit)
    HSMPROXYD_FUZZ_STUB(C_Encrypt)
    HSMPROXYD_FUZZ_STUB(C_EncryptUpdate)
    HSMPROXYD_FUZZ_STUB(C_EncryptFinal)
    HSMPROXYD_FUZZ_STUB(C_DecryptInit)
    HSMPROXYD_FUZZ_STUB(C_Decrypt)
    HSMPROXYD_FUZZ_STUB(C_DecryptUpdate)
    HSMPROXYD_FUZZ_STUB(C_DecryptFinal)
    HSMPROXYD_FUZZ_STUB(C_DigestInit)
    HSMPROXYD_FUZZ_STUB(C_Digest)
    HSMPROXYD_FUZZ_STUB(C_DigestUpdate)
    HSMPROXYD_FUZZ_STUB(C_DigestKey)
    HSMPROXYD_FUZZ_STUB(C_DigestFinal)
    HSMPROXYD_FUZZ_STUB(C_SignInit)
    HSMPROXYD_FUZZ_STUB(C_Sign)
    HSMPROXYD_FUZZ_STUB(C_SignUpdate)
    HSMPROXYD_FUZZ_STUB(C_SignFinal)
    HSMPROXYD_FUZZ_STUB(C_SignRecoverInit)
    HSMPROXYD_FUZZ_STUB(C_SignRecover)
    HSMPROXYD_FUZZ_STUB(C_VerifyInit)
    HSMPROXYD_FUZZ_STUB(C_Verify)
    HSMPROXYD_FUZZ_STUB(C_VerifyUpdate)
    HSMPROXYD_FUZZ_STUB(C_VerifyFinal)
    HSMPROXYD_FUZZ_STUB(C_VerifyRecoverInit)
    HSMPROXYD_FUZZ_STUB(C_VerifyRecover)
    HSMPROXYD_FUZZ_STUB(C_DigestEncryptUpdate)
    HSMPROXYD_FUZZ_STUB(C_DecryptDigestUpdate)
    HSMPROXYD_FUZZ_STUB(C_SignEncryptUpdate)
    HSMPROXYD_FUZZ_STUB(C_DecryptVerifyUpdate)
    HSMPROXYD_FUZZ_STUB(C_GenerateKey)
    HSMPROXYD_FUZZ_STUB(C_GenerateKeyPair)
    HSMPROXYD_FUZZ_STUB(C_WrapKey)
    HSMPROXYD_FUZZ_STUB(C_UnwrapKey)
    HSMPROXYD_FUZZ_STUB(C_DeriveKey)
    HSMPROXYD_FUZZ_STUB(C_SeedRandom)
    HSMPROXYD_FUZZ_STUB(C_GenerateRandom)
    HSMPROXYD_FUZZ_STUB(C_GetFunctionStatus)
    HSMPROXYD_FUZZ_STUB(C_CancelFunction)
    HSMPROXYD_FUZZ_STUB(C_WaitForSlotEvent)
#undef HSMPROXYD_FUZZ_STUB
    return list;
}

void quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // These objects are built on the first input and kept for the whole run, which saves the
    // set-up cost but lets any state they hold pass from one input to the next. The order matters:
    // the state takes the module's address, and the dispatcher takes the state.
    static CK_FUNCTION_LIST module = makeModule();
    static hsmproxyd::ModuleState state(&module);
    static hsmproxyd::RequestDispatcher dispatcher(state, 1u << 20);
    static hsmproxy::RpcMessage request;
    static hsmproxy::RpcMessage response;
    // The comma operator runs the steps from left to right and keeps only the last value. Logging
    // is silenced first, then both messages get their allocator, and ready is true only if both
    // succeed. Being static, this happens once.
    static const bool ready =
        (hsmproxy::rpcSetLogHook(quiet), hsmproxyd::configureLog(hsmproxyd::LogLevel::error, false),
         request.init(hsmproxy::rpcDefaultAllocator) &&
             response.init(hsmproxy::rpcDefaultAllocator));
    // An empty input has no first byte to choose the result from.
    if (!ready || size == 0) {
        return 0;
    }
    // Success, a plain failure, and two results that PKCS#11 also uses when a call has still
    // filled in lengths or some attributes, so a response may have to carry data beside the error.
    constexpr CK_RV kResults[] = {CKR_OK, CKR_BUFFER_TOO_SMALL, CKR_ATTRIBUTE_SENSITIVE,
                                  CKR_GENERAL_ERROR};
    // The remainder stays within the four entries: a first byte of 0x06 gives 6 % 4 = 2,
    // CKR_ATTRIBUTE_SENSITIVE.
    g_result = kResults[data[0] % 4];
    // The message object is reused, so the bytes of the previous input must go before new ones are
    // appended.
    request.reset();
    // The first byte is already spent on the result and is not part of the request. An input of 5
    // bytes gives a request of 4, and an input of one byte an empty request.
    request.buffer.addRaw(data + 1, size - 1);
    dispatcher.handle(request, response);
    return 0;
}

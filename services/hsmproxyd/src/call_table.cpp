// Which handler serves each call id.
#include <array>

#include "call_handlers.h"

namespace hsmproxyd {

namespace {

using F = CK_FUNCTION_LIST;

constexpr std::array<CallHandler, hsmproxy::kRpcCallCount> kHandlers = {
    nullptr,
    handleInitialize,
    handleFinalize,
    handleGetInfo,
    handleGetSlotList,
    handleGetSlotInfo,
    handleGetTokenInfo,
    handleGetMechanismList,
    handleGetMechanismInfo,
    handleInitToken,
    handleWaitForSlotEvent,
    handleOpenSession,
    handleUlongCall<&F::C_CloseSession>,
    handleUlongCall<&F::C_CloseAllSessions>,
    handleUlongCall<&F::C_GetFunctionStatus>,
    handleUlongCall<&F::C_CancelFunction>,
    handleGetSessionInfo,
    handleInitPin,
    handleSetPin,
    handleGetOperationState,
    handleSetOperationState,
    handleLogin,
    handleUlongCall<&F::C_Logout>,
    handleCreateObject,
    handleCopyObject,
    handleSessionUlongCall<&F::C_DestroyObject>,
    handleGetObjectSize,
    handleGetAttributeValue,
    handleSetAttributeValue,
    handleFindObjectsInit,
    handleFindObjects,
    handleUlongCall<&F::C_FindObjectsFinal>,
    handleKeyedInitCall<&F::C_EncryptInit>,
    handleTransformCall<&F::C_Encrypt>,
    handleTransformCall<&F::C_EncryptUpdate>,
    handleOutputCall<&F::C_EncryptFinal>,
    handleKeyedInitCall<&F::C_DecryptInit>,
    handleTransformCall<&F::C_Decrypt>,
    handleTransformCall<&F::C_DecryptUpdate>,
    handleOutputCall<&F::C_DecryptFinal>,
    handleDigestInit,
    handleTransformCall<&F::C_Digest>,
    handleInputCall<&F::C_DigestUpdate>,
    handleSessionUlongCall<&F::C_DigestKey>,
    handleOutputCall<&F::C_DigestFinal>,
    handleKeyedInitCall<&F::C_SignInit>,
    handleTransformCall<&F::C_Sign>,
    handleInputCall<&F::C_SignUpdate>,
    handleOutputCall<&F::C_SignFinal>,
    handleKeyedInitCall<&F::C_SignRecoverInit>,
    handleTransformCall<&F::C_SignRecover>,
    handleKeyedInitCall<&F::C_VerifyInit>,
    handleVerify,
    handleInputCall<&F::C_VerifyUpdate>,
    handleInputCall<&F::C_VerifyFinal>,
    handleKeyedInitCall<&F::C_VerifyRecoverInit>,
    handleTransformCall<&F::C_VerifyRecover>,
    handleTransformCall<&F::C_DigestEncryptUpdate>,
    handleTransformCall<&F::C_DecryptDigestUpdate>,
    handleTransformCall<&F::C_SignEncryptUpdate>,
    handleTransformCall<&F::C_DecryptVerifyUpdate>,
    handleGenerateKey,
    handleGenerateKeyPair,
    handleWrapKey,
    handleUnwrapKey,
    handleDeriveKey,
    handleInputCall<&F::C_SeedRandom>,
    handleGenerateRandom,
};

}  // namespace

const CallHandler* callHandlers() {
    return kHandlers.data();
}

}  // namespace hsmproxyd

// C_Initialize, C_Finalize, C_GetInfo and C_GetFunctionList.
#include <openssl/rand.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "argument_string.h"
#include "entry_points.h"
#include "entry_support.h"
#include "hsmproxy/rpc/address.h"
#include "hsmproxy/rpc/protocol.h"

namespace hsmproxy {
namespace {

class InitLock {
  public:
    InitLock() { pthread_mutex_lock(&g_initMutex); }
    ~InitLock() { pthread_mutex_unlock(&g_initMutex); }
    InitLock(const InitLock&) = delete;
    InitLock& operator=(const InitLock&) = delete;
};

void endInitialization() {
    publishState(nullptr);
    g_settings.socketAddress[0] = '\0';
}

CK_RV checkInitArgs(const CK_C_INITIALIZE_ARGS* args) {
    bool none = args->CreateMutex == nullptr && args->DestroyMutex == nullptr &&
                args->LockMutex == nullptr && args->UnlockMutex == nullptr;
    bool all = args->CreateMutex != nullptr && args->DestroyMutex != nullptr &&
               args->LockMutex != nullptr && args->UnlockMutex != nullptr;
    if (!none && !all) {
        rpcLog("invalid set of mutex calls supplied");
        return CKR_ARGUMENTS_BAD;
    }
    if ((args->flags & CKF_OS_LOCKING_OK) == 0) {
        rpcLog("can't do without os locking");
        return CKR_CANT_LOCK;
    }
    if (args->pReserved != nullptr) {
        parseArgumentString(static_cast<const char*>(args->pReserved));
    }
    return CKR_OK;
}

CK_RV settleAddress() {
    if (g_settings.socketAddress[0] == '\0') {
        const char* fromEnvironment = std::getenv("HSMPROXY_SOCKET");
        if (fromEnvironment == nullptr || fromEnvironment[0] == '\0') {
            return CKR_FUNCTION_NOT_SUPPORTED;
        }
        if (rpcAddressTransport(fromEnvironment) != RpcTransport::local) {
            storeSetting(g_settings.socketAddress, fromEnvironment);
        } else {
            std::snprintf(g_settings.socketAddress, kSettingSize, "%s.pkcs11", fromEnvironment);
        }
    }
    if (rpcAddressTransport(g_settings.socketAddress) == RpcTransport::tls &&
        g_settings.pskFile[0] == '\0') {
        const char* fromEnvironment = std::getenv("HSMPROXY_TLS_PSK_FILE");
        if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
            storeSetting(g_settings.pskFile, fromEnvironment);
        }
        if (g_settings.pskFile[0] == '\0') {
            rpcLog("can't handle tls:// path without a tls-psk file");
            return CKR_FUNCTION_NOT_SUPPORTED;
        }
    }
    return CKR_OK;
}

// The identifier keeps one application's logins and objects apart from the others' at the
// daemon, so it comes from the cryptographic generator and cannot be guessed.
CK_RV makeApplicationId(unsigned char (&identifier)[kApplicationIdSize]) {
    return RAND_bytes(identifier, kApplicationIdSize) == 1 ? CKR_OK : CKR_GENERAL_ERROR;
}

// The new state, published only when the daemon accepted it.
CK_RV initialize(CK_VOID_PTR initArgs, StatePtr& state) {
    if (initArgs != nullptr) {
        CK_RV rv = checkInitArgs(static_cast<const CK_C_INITIALIZE_ARGS*>(initArgs));
        if (rv != CKR_OK) {
            return rv;
        }
    }
    if (const StatePtr running = currentState(); running && running->pid == getpid()) {
        rpcLog("C_Initialize called twice for same process");
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    }
    CK_RV rv = settleAddress();
    unsigned char applicationId[kApplicationIdSize];
    if (rv == CKR_OK) {
        rv = makeApplicationId(applicationId);
    }
    if (rv != CKR_OK) {
        return rv;
    }
    state = std::make_shared<ProcessState>(g_settings, applicationId);
    return forwardCallOn(
        *state, kRpcCall_C_Initialize,
        [](RpcMessage& request) {
            return written(request.writeByteArray(kRpcProtocolIdentifier.data(),
                                                  kRpcProtocolIdentifier.size()));
        },
        noFields);
}

}  // namespace

CK_RV rpc_C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
    HSMPROXY_REQUIRE(list != nullptr, "list", "C_GetFunctionList");
    *list = const_cast<CK_FUNCTION_LIST_PTR>(&kFunctionList);
    return CKR_OK;
}

CK_RV rpc_C_Initialize(CK_VOID_PTR initArgs) {
    keepLocksUsableAcrossFork();
    InitLock lock;
    // A failure ends an initialisation, also one thrown out of here to the C boundary.
    struct UnlessDone {
        ~UnlessDone() {
            if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
                endInitialization();
            }
        }
        CK_RV rv = CKR_GENERAL_ERROR;
    } outcome;
    StatePtr state;
    outcome.rv = initialize(initArgs, state);
    if (outcome.rv == CKR_OK) {
        publishState(std::move(state));
    }
    return outcome.rv;
}

CK_RV rpc_C_Finalize(CK_VOID_PTR reserved) {
    HSMPROXY_REQUIRE(reserved == nullptr, "! reserved", "rpc_C_Finalize");
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Finalize");
    InitLock lock;
    const StatePtr state = currentState();
    if (!state || state->pid != getpid()) {
        // A forked child that has not initialised itself would finalize its parent's
        // application, whose identifier it inherited.
        endInitialization();
        return checkFailed("pkcs11_initialized", "rpc_C_Finalize", CKR_CRYPTOKI_NOT_INITIALIZED);
    }
    CK_RV rv = forwardCallOn(*state, kRpcCall_C_Finalize, noFields, noFields);
    if (rv != CKR_OK) {
        rpcLog("finalizing the daemon returned an error: %d", static_cast<int>(rv));
    }
    endInitialization();
    // No socket outlives the initialisation: the idle ones close now, those of calls still
    // running when their calls end.
    state->pool.closeAll();
    return CKR_OK;
}

CK_RV rpc_C_GetInfo(CK_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetInfo");
    return forwardCall(kRpcCall_C_GetInfo, noFields, [&](RpcMessage& response) {
        return readOk(response.readVersion(info->cryptokiVersion) &&
                      response.readSpaceString(info->manufacturerID, 32) &&
                      response.readUlong(info->flags) &&
                      response.readSpaceString(info->libraryDescription, 32) &&
                      response.readVersion(info->libraryVersion));
    });
}

}  // namespace hsmproxy

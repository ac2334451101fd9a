// C_Initialize, C_Finalize, C_GetInfo and C_GetFunctionList.
#include <openssl/rand.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "argument_string.h"
#include "entry_points.h"
#include "entry_support.h"
#include "response_wait.h"

namespace hsmproxy {
namespace {

// The protocol identifier the daemon expects as C_Initialize's argument.
constexpr unsigned char kProtocolId[] = {
    0x50, 0x52, 0x49, 0x56, 0x41, 0x54, 0x45, 0x2D, 0x47, 0x4E, 0x4F, 0x4D, 0x45, 0x2D,
    0x4B, 0x45, 0x59, 0x52, 0x49, 0x4E, 0x47, 0x2D, 0x50, 0x4B, 0x43, 0x53, 0x31, 0x31,
    0x2D, 0x50, 0x52, 0x4F, 0x54, 0x4F, 0x43, 0x4F, 0x4C, 0x2D, 0x56, 0x2D, 0x33};
static_assert(sizeof kProtocolId == 41);

class init_lock {
  public:
    init_lock() { pthread_mutex_lock(&init_mutex); }
    ~init_lock() { pthread_mutex_unlock(&init_mutex); }
    init_lock(const init_lock&) = delete;
    init_lock& operator=(const init_lock&) = delete;
};

void end_initialization() {
    pkcs11_initialized.store(false);
    initialized_pid = 0;
    settings.socket_address[0] = '\0';
}

CK_RV check_init_args(const CK_C_INITIALIZE_ARGS* args) {
    bool none = args->CreateMutex == nullptr && args->DestroyMutex == nullptr &&
                args->LockMutex == nullptr && args->UnlockMutex == nullptr;
    bool all = args->CreateMutex != nullptr && args->DestroyMutex != nullptr &&
               args->LockMutex != nullptr && args->UnlockMutex != nullptr;
    if (!none && !all) {
        rpc_log("invalid set of mutex calls supplied");
        return CKR_ARGUMENTS_BAD;
    }
    if ((args->flags & CKF_OS_LOCKING_OK) == 0) {
        rpc_log("can't do without os locking");
        return CKR_CANT_LOCK;
    }
    if (args->pReserved != nullptr) {
        parse_argument_string(static_cast<const char*>(args->pReserved));
    }
    return CKR_OK;
}

CK_RV settle_address() {
    if (settings.socket_address[0] == '\0') {
        const char* from_environment = std::getenv("HSMPROXY_SOCKET");
        if (from_environment == nullptr || from_environment[0] == '\0') {
            return CKR_FUNCTION_NOT_SUPPORTED;
        }
        if (address_is_tcp(from_environment) || address_is_tls(from_environment)) {
            store_setting(settings.socket_address, from_environment);
        } else {
            std::snprintf(settings.socket_address, kSettingSize, "%s.pkcs11", from_environment);
        }
    }
    if (address_is_tls(settings.socket_address) && settings.psk_file[0] == '\0') {
        const char* from_environment = std::getenv("HSMPROXY_TLS_PSK_FILE");
        if (from_environment != nullptr && from_environment[0] != '\0') {
            store_setting(settings.psk_file, from_environment);
        }
        if (settings.psk_file[0] == '\0') {
            rpc_log("can't handle tls:// path without a tls-psk file");
            return CKR_FUNCTION_NOT_SUPPORTED;
        }
    }
    return CKR_OK;
}

// The identifier keeps one application's logins and objects apart from the others' at the
// daemon, so it comes from the cryptographic generator and cannot be guessed.
CK_RV make_application_id() {
    return RAND_bytes(settings.application_id, kApplicationIdSize) == 1 ? CKR_OK
                                                                        : CKR_GENERAL_ERROR;
}

CK_RV initialize(CK_VOID_PTR init_args) {
    if (init_args != nullptr) {
        CK_RV rv = check_init_args(static_cast<const CK_C_INITIALIZE_ARGS*>(init_args));
        if (rv != CKR_OK) {
            return rv;
        }
    }
    if (pkcs11_initialized.load() && initialized_pid == getpid()) {
        rpc_log("C_Initialize called twice for same process");
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    }
    CK_RV rv = settle_address();
    if (rv == CKR_OK) {
        rv = make_application_id();
    }
    if (rv != CKR_OK) {
        return rv;
    }
    response_wait_configure();
    return forward_call(
        RPC_CALL_C_Initialize,
        [](rpc_message& request) {
            return written(request.write_byte_array(kProtocolId, sizeof kProtocolId));
        },
        no_fields);
}

}  // namespace

CK_RV rpc_C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
    HSMPROXY_REQUIRE(list != nullptr, "list", "C_GetFunctionList");
    *list = const_cast<CK_FUNCTION_LIST_PTR>(&function_list);
    return CKR_OK;
}

CK_RV rpc_C_Initialize(CK_VOID_PTR init_args) {
    keep_locks_usable_across_fork();
    init_lock lock;
    CK_RV rv = initialize(init_args);
    if (rv == CKR_OK) {
        pkcs11_initialized.store(true);
        initialized_pid = getpid();
    } else if (rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        end_initialization();
    }
    return rv;
}

CK_RV rpc_C_Finalize(CK_VOID_PTR reserved) {
    HSMPROXY_REQUIRE(reserved == nullptr, "! reserved", "rpc_C_Finalize");
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Finalize");
    init_lock lock;
    if (initialized_pid != getpid()) {
        // A forked child that has not initialised itself would finalize its parent's
        // application, whose identifier it inherited.
        end_initialization();
        return check_failed("pkcs11_initialized", "rpc_C_Finalize", CKR_CRYPTOKI_NOT_INITIALIZED);
    }
    CK_RV rv = forward_call(RPC_CALL_C_Finalize, no_fields, no_fields);
    if (rv != CKR_OK) {
        rpc_log("finalizing the daemon returned an error: %d", static_cast<int>(rv));
    }
    end_initialization();
    return CKR_OK;
}

CK_RV rpc_C_GetInfo(CK_INFO_PTR info) {
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_GetInfo");
    HSMPROXY_REQUIRE(info != nullptr, "info", "rpc_C_GetInfo");
    return forward_call(RPC_CALL_C_GetInfo, no_fields, [&](rpc_message& response) {
        return read_ok(response.read_version(info->cryptokiVersion) &&
                       response.read_space_string(info->manufacturerID, 32) &&
                       response.read_ulong(info->flags) &&
                       response.read_space_string(info->libraryDescription, 32) &&
                       response.read_version(info->libraryVersion));
    });
}

}  // namespace hsmproxy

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

class init_lock {
  public:
    init_lock() { pthread_mutex_lock(&init_mutex); }
    ~init_lock() { pthread_mutex_unlock(&init_mutex); }
    init_lock(const init_lock&) = delete;
    init_lock& operator=(const init_lock&) = delete;
};

void end_initialization() {
    publish_state(nullptr);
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
        if (rpc_address_transport(from_environment) != rpc_transport::local) {
            store_setting(settings.socket_address, from_environment);
        } else {
            std::snprintf(settings.socket_address, kSettingSize, "%s.pkcs11", from_environment);
        }
    }
    if (rpc_address_transport(settings.socket_address) == rpc_transport::tls &&
        settings.psk_file[0] == '\0') {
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
CK_RV make_application_id(unsigned char (&identifier)[kApplicationIdSize]) {
    return RAND_bytes(identifier, kApplicationIdSize) == 1 ? CKR_OK : CKR_GENERAL_ERROR;
}

// The new state, published only when the daemon accepted it.
CK_RV initialize(CK_VOID_PTR init_args, state_ptr& state) {
    if (init_args != nullptr) {
        CK_RV rv = check_init_args(static_cast<const CK_C_INITIALIZE_ARGS*>(init_args));
        if (rv != CKR_OK) {
            return rv;
        }
    }
    if (const state_ptr running = current_state(); running && running->pid == getpid()) {
        rpc_log("C_Initialize called twice for same process");
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    }
    CK_RV rv = settle_address();
    unsigned char application_id[kApplicationIdSize];
    if (rv == CKR_OK) {
        rv = make_application_id(application_id);
    }
    if (rv != CKR_OK) {
        return rv;
    }
    state = std::make_shared<process_state>(settings, application_id);
    return forward_call_on(
        *state, RPC_CALL_C_Initialize,
        [](rpc_message& request) {
            return written(request.write_byte_array(kRpcProtocolIdentifier.data(),
                                                    kRpcProtocolIdentifier.size()));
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
    // A failure ends an initialisation, also one thrown out of here to the C boundary.
    struct unless_done {
        ~unless_done() {
            if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
                end_initialization();
            }
        }
        CK_RV rv = CKR_GENERAL_ERROR;
    } outcome;
    state_ptr state;
    outcome.rv = initialize(init_args, state);
    if (outcome.rv == CKR_OK) {
        publish_state(std::move(state));
    }
    return outcome.rv;
}

CK_RV rpc_C_Finalize(CK_VOID_PTR reserved) {
    HSMPROXY_REQUIRE(reserved == nullptr, "! reserved", "rpc_C_Finalize");
    HSMPROXY_REQUIRE_INITIALIZED("rpc_C_Finalize");
    init_lock lock;
    const state_ptr state = current_state();
    if (!state || state->pid != getpid()) {
        // A forked child that has not initialised itself would finalize its parent's
        // application, whose identifier it inherited.
        end_initialization();
        return check_failed("pkcs11_initialized", "rpc_C_Finalize", CKR_CRYPTOKI_NOT_INITIALIZED);
    }
    CK_RV rv = forward_call_on(*state, RPC_CALL_C_Finalize, no_fields, no_fields);
    if (rv != CKR_OK) {
        rpc_log("finalizing the daemon returned an error: %d", static_cast<int>(rv));
    }
    end_initialization();
    // No socket outlives the initialisation: the idle ones close now, those of calls still
    // running when their calls end.
    state->pool.close_all();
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

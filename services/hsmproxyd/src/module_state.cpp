#include "module_state.h"

#include <mutex>

#include "hsmproxy/rpc/call_table.h"

namespace hsmproxyd {

CK_RV ModuleState::initialize() {
    std::unique_lock alone(calls_);
    if (initialized_) {
        return CKR_OK;
    }
    // Connections run on threads of their own: the module must lock for itself.
    CK_C_INITIALIZE_ARGS arguments{};
    arguments.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = functions_->C_Initialize(&arguments);
    initialized_ = rv == CKR_OK || rv == CKR_CRYPTOKI_ALREADY_INITIALIZED;
    return initialized_ ? CKR_OK : rv;
}

CK_RV ModuleState::finalize() {
    std::unique_lock alone(calls_);
    if (!initialized_) {
        return CKR_OK;
    }
    initialized_ = false;
    return functions_->C_Finalize(nullptr);
}

std::shared_lock<WriterFirstLock> ModuleState::enterCall(std::uint32_t callId) {
    switch (callId) {
        case hsmproxy::kRpcCall_C_Initialize:
        case hsmproxy::kRpcCall_C_Finalize:
        case hsmproxy::kRpcCall_C_WaitForSlotEvent:
            return {};
        default:
            return std::shared_lock(calls_);
    }
}

}  // namespace hsmproxyd

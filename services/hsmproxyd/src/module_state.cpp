#include "module_state.h"

namespace hsmproxyd {

CK_RV ModuleState::initialize() {
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        return CKR_OK;
    }
    initialized_ = false;
    return functions_->C_Finalize(nullptr);
}

}  // namespace hsmproxyd

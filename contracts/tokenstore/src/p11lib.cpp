// Loading and unloading a PKCS#11 module.
#include "tokenstore/p11lib.h"

#include <dlfcn.h>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "tokenstore/codes.h"
#include "tokenstore/progress.h"
#include "tokenstore/settings.h"

void TCP11Lib::ModuleCloser::operator()(void* handle) const {
    if (handle != nullptr) {
        dlclose(handle);
    }
}

// The members are set after the last step that can fail, so a failed load leaves nothing loaded,
// the previous module included. unload() locks mutex_ itself and therefore runs before the lock
// here.
TResult TCP11Lib::load(const TCString& modulePath) {
    unload();
    registerTokenStoreMessages();  // so that a failure below already has its text
    if (modulePath.empty()) {
        return kP11NoModulePath;
    }
    TCP11ProgressScope progress(TR_NOOP("Загрузка модуля PKCS#11"));
    std::lock_guard lock(mutex_);
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call, and RTLD_LOCAL keeps
    // the module's symbols from resolving those of other libraries. Until it is moved into
    // module_, the local handle closes the module on an early return.
    std::unique_ptr<void, ModuleCloser> module(dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!module) {
        const char* reason = dlerror();
        ZQ_HLogFmtText(kP11ModuleNotLoaded,
                       vdnTranslateString("Модуль PKCS#11 '%s' не загружен: %s"),
                       modulePath.c_str(), reason ? reason : "");
        return kP11ModuleNotLoaded;
    }
    auto getFunctionList =
        reinterpret_cast<CK_C_GetFunctionList>(dlsym(module.get(), "C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR functions = nullptr;
    if (getFunctionList == nullptr || getFunctionList(&functions) != CKR_OK ||
        functions == nullptr || functions->C_Initialize == nullptr) {
        return kP11NoFunctionList;
    }
    CK_C_INITIALIZE_ARGS args{};
    // Tells the module that it may be called from several threads and can use the system's locks.
    args.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = functions->C_Initialize(&args);
    // Another user of the same module in this process initialised it: share it, leave
    // finalisation to that user.
    if (rv != CKR_OK && rv != CKR_CRYPTOKI_ALREADY_INITIALIZED) {
        return p11ResultCode(rv);
    }
    finalizeOnUnload_ = rv == CKR_OK;
    functions_ = functions;
    module_ = std::move(module);
    modulePath_ = modulePath;
    return kResultOk;
}

TResult TCP11Lib::loadConfigured() {
    return load(getP11ModulePath(mediaType_));
}

// C_Finalize has to come before module_.reset(), because the function table and its code lie in
// the module being closed.
void TCP11Lib::unload() {
    std::lock_guard lock(mutex_);
    if (functions_ != nullptr && finalizeOnUnload_) {
        functions_->C_Finalize(nullptr);
    }
    functions_ = nullptr;
    finalizeOnUnload_ = false;
    module_.reset();
    modulePath_.clear();
}

bool TCP11Lib::isLoaded() const {
    std::lock_guard lock(mutex_);
    return functions_ != nullptr;
}

TCString TCP11Lib::modulePath() const {
    std::lock_guard lock(mutex_);
    return modulePath_;
}

// Null while nothing is loaded. The lock covers just the read of the pointer, so the caller must
// not use the table after unload().
CK_FUNCTION_LIST_PTR TCP11Lib::functions() const {
    std::lock_guard lock(mutex_);
    return functions_;
}

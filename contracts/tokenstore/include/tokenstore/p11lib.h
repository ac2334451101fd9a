// A loaded PKCS#11 module: dlopen, C_GetFunctionList, C_Initialize (OS locking) on load,
// C_Finalize (when this object initialised the module) and dlclose on unload.
#pragma once

#include <p11-kit/pkcs11.h>

#include <memory>
#include <mutex>

#include "baselib/result.h"
#include "baselib/types.h"

// Media type of HSM tokens (container paths "$:..."); the only one with an environment default
// for its module (settings.h).
constexpr int kP11MediaHSM = 0;

class TCP11Lib {
  public:
    explicit TCP11Lib(int mediaType) : mediaType_(mediaType) {}
    ~TCP11Lib() { unload(); }
    TCP11Lib(const TCP11Lib&) = delete;
    TCP11Lib& operator=(const TCP11Lib&) = delete;

    // Loads the module at modulePath (an already loaded one is unloaded first).
    // kP11ModuleNotLoaded, kP11NoFunctionList or the module's C_Initialize failure.
    TResult load(const TCString& modulePath);
    // Loads the module configured for the media type (settings.h); kP11NoModulePath without one.
    TResult loadConfigured();
    void unload();

    bool isLoaded() const;
    int mediaType() const { return mediaType_; }
    TCString modulePath() const;
    // The module's function list, or null when not loaded. Valid while the module stays loaded.
    CK_FUNCTION_LIST_PTR functions() const;

  private:
    struct ModuleCloser {
        void operator()(void* handle) const;
    };

    const int mediaType_;
    mutable std::mutex mutex_;
    std::unique_ptr<void, ModuleCloser> module_;
    CK_FUNCTION_LIST_PTR functions_ = nullptr;
    bool finalizeOnUnload_ = false;
    TCString modulePath_;
};

using TCP11LibPtr = std::shared_ptr<TCP11Lib>;

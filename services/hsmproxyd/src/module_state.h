// The worker's loaded module and whether it is initialised. The worker initialises it when it
// starts, so that connections of its application that never sent C_Initialize work too; the
// application's C_Finalize finalizes it and a later C_Initialize brings it back.
#pragma once

#include <mutex>

#include "hsmproxy/rpc/pkcs11.h"

namespace hsmproxyd {

class ModuleState {
  public:
    explicit ModuleState(CK_FUNCTION_LIST* functions) : functions_(functions) {}

    CK_FUNCTION_LIST* functions() const { return functions_; }
    CK_RV initialize();
    CK_RV finalize();

  private:
    CK_FUNCTION_LIST* functions_;
    std::mutex mutex_;
    bool initialized_ = false;
};

}  // namespace hsmproxyd

// The worker's loaded module and whether it is initialised. The worker initialises it when it
// starts, so that connections of its application that never sent C_Initialize work too; the
// application's C_Finalize finalizes it and a later C_Initialize brings it back.
#pragma once

#include <cstdint>
#include <shared_mutex>

#include "hsmproxy/rpc/pkcs11.h"
#include "writer_first_lock.h"

namespace hsmproxyd {

class ModuleState {
  public:
    explicit ModuleState(CK_FUNCTION_LIST* functions) : functions_(functions) {}

    CK_FUNCTION_LIST* functions() const { return functions_; }
    // Alone: no call is in the module meanwhile.
    CK_RV initialize();
    CK_RV finalize();

    // Held by a call while it is in the module, so that an application finalizing while its
    // other threads are still in calls never pulls the module away under them. A blocking
    // C_WaitForSlotEvent does not hold it: C_Finalize is what ends its wait.
    std::shared_lock<WriterFirstLock> enterCall(std::uint32_t callId);

  private:
    CK_FUNCTION_LIST* functions_;
    WriterFirstLock calls_;
    bool initialized_ = false;
};

}  // namespace hsmproxyd

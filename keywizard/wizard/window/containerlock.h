// One run of the program per key container: a second run on the same container would overwrite
// the keys the first one stores.
#pragma once

#include <QLockFile>
#include <memory>

#include "baselib/types.h"

class TCContainerLock {
  public:
    // Takes the lock of the container at path, in place of the one held; false when another run
    // holds it (a lock that cannot be made at all does not refuse it).
    bool acquire(const TCString& path);

  private:
    std::unique_ptr<QLockFile> lock_;
};

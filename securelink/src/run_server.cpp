#include "securelink/runserver.h"

#include <mutex>

#include <baselib/threads.h>

namespace {

std::mutex nameLock;

TCString& runServerName() {
    static TCString name = "Global\\LyX509_PSTORAGE_RUNNING";
    return name;
}

}  // namespace

TCString getRunServerName() {
    std::lock_guard lock(nameLock);
    return runServerName();
}

void setRunServerName(const char* name) {
    std::lock_guard lock(nameLock);
    runServerName() = name != nullptr ? name : "";
}

bool isServerRun(const char* name) {
    return name != nullptr && *name != '\0' && TCAMutex::exists(name);
}

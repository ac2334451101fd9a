#include "module_state.h"

#include <unistd.h>

#include <cstring>

namespace hsmproxy {

ModuleSettings g_settings{};
pthread_mutex_t g_initMutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> g_pkcs11Initialized{false};

namespace {

// Never destroyed: at exit, or when the module is unloaded without C_Finalize, a state still
// published must not be torn down after the TLS library has cleaned up after itself.
std::atomic<StatePtr>& g_published = *new std::atomic<StatePtr>();

pthread_once_t g_forkHandlersOnce = PTHREAD_ONCE_INIT;

void afterForkInChild() {
    poolUnlockAfterFork();
    // The thread that may have held it does not exist in the child.
    pthread_mutex_init(&g_initMutex, nullptr);
}

void installForkHandlers() {
    pthread_atfork(poolLockForFork, poolUnlockAfterFork, afterForkInChild);
}

}  // namespace

ProcessState::ProcessState(const ModuleSettings& from,
                           const unsigned char (&identifier)[kApplicationIdSize])
    : socketAddress(from.socketAddress), pskFile(from.pskFile), pid(getpid()) {
    std::memcpy(applicationId, identifier, kApplicationIdSize);
}

StatePtr currentState() {
    return g_published.load(std::memory_order_acquire);
}

void publishState(StatePtr state) {
    g_pkcs11Initialized.store(state != nullptr);
    g_published.store(std::move(state), std::memory_order_release);
}

void keepLocksUsableAcrossFork() {
    pthread_once(&g_forkHandlersOnce, installForkHandlers);
}

void storeSetting(char (&setting)[kSettingSize], const char* value) {
    std::strncpy(setting, value, kSettingSize - 1);
    setting[kSettingSize - 1] = '\0';
}

}  // namespace hsmproxy

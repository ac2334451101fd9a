// Process-wide state of the module.
//
// The settings are what the argument string and the environment give. They live for the process
// and are written and read only under the initialisation mutex (C_Initialize, C_Finalize and the
// fork handlers). Calls run on a ProcessState instead: a copy of the settings, the application
// identifier, the connection pool and the wait policy, made by C_Initialize and ended by
// C_Finalize. A call holds its state for its whole run, so nothing it reads is changed or cleared
// under it.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "pool.h"
#include "response_wait.h"

namespace hsmproxy {

inline constexpr size_t kSettingSize = 256;
inline constexpr size_t kApplicationIdSize = 8;

struct ModuleSettings {
    char socketAddress[kSettingSize];
    char pskFile[kSettingSize];
};

extern ModuleSettings g_settings;
extern pthread_mutex_t g_initMutex;
// Set while a state is published; read without a lock by the entry points' first check.
extern std::atomic<bool> g_pkcs11Initialized;

class ProcessState {
  public:
    ProcessState(const ModuleSettings& from,
                 const unsigned char (&applicationId)[kApplicationIdSize]);
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    const std::string socketAddress;
    const std::string pskFile;
    unsigned char applicationId[kApplicationIdSize];
    const pid_t pid;  // the process that made it; a forked child makes its own
    ConnectionPool pool;
    const WaitPolicy wait;
};

using StatePtr = std::shared_ptr<ProcessState>;

// The published state, or null when the module is not initialised.
StatePtr currentState();
// Publishes `state` (null: none) and sets g_pkcs11Initialized to match.
void publishState(StatePtr state);

// Copies `value` into a setting, cut to 255 characters.
void storeSetting(char (&setting)[kSettingSize], const char* value);

// Installs, once, the fork handlers that leave a child process able to initialise even when
// another thread of the parent was in C_Initialize or C_Finalize, or in the pool, at the fork.
void keepLocksUsableAcrossFork();

}  // namespace hsmproxy

// Process-wide state of the module.
//
// The settings are what the argument string and the environment give. They live for the process
// and are written and read only under the initialisation mutex (C_Initialize, C_Finalize and the
// fork handlers). Calls run on a process_state instead: a copy of the settings, the application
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

struct module_settings {
    char socket_address[kSettingSize];
    char psk_file[kSettingSize];
};

extern module_settings settings;
extern pthread_mutex_t init_mutex;
// Set while a state is published; read without a lock by the entry points' first check.
extern std::atomic<bool> pkcs11_initialized;

class process_state {
  public:
    process_state(const module_settings& from,
                  const unsigned char (&application_id)[kApplicationIdSize]);
    process_state(const process_state&) = delete;
    process_state& operator=(const process_state&) = delete;

    const std::string socket_address;
    const std::string psk_file;
    unsigned char application_id[kApplicationIdSize];
    const pid_t pid;  // the process that made it; a forked child makes its own
    connection_pool pool;
    const wait_policy wait;
};

using state_ptr = std::shared_ptr<process_state>;

// The published state, or null when the module is not initialised.
state_ptr current_state();
// Publishes `state` (null: none) and sets pkcs11_initialized to match.
void publish_state(state_ptr state);

// Copies `value` into a setting, cut to 255 characters.
void store_setting(char (&setting)[kSettingSize], const char* value);

// Installs, once, the fork handlers that leave a child process able to initialise even when
// another thread of the parent was in C_Initialize or C_Finalize, or in the pool, at the fork.
void keep_locks_usable_across_fork();

}  // namespace hsmproxy

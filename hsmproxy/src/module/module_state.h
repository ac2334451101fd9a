// Process-wide state of the module: the settings, the initialisation flag and their mutex.
//
// The settings and the application identifier are written only under the initialisation mutex
// (C_Initialize, C_Finalize) and read without it during calls.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>

namespace hsmproxy {

inline constexpr size_t kSettingSize = 256;
inline constexpr size_t kApplicationIdSize = 8;

struct module_settings {
    char socket_address[kSettingSize];
    char psk_file[kSettingSize];
    unsigned char application_id[kApplicationIdSize];
};

extern module_settings settings;
extern pthread_mutex_t init_mutex;
extern std::atomic<bool> pkcs11_initialized;
extern pid_t initialized_pid;

// Copies `value` into a setting, cut to 255 characters.
void store_setting(char (&setting)[kSettingSize], const char* value);

// Installs, once, the fork handlers that leave a child process able to initialise even when
// another thread of the parent was in C_Initialize or C_Finalize, or in the pool, at the fork.
void keep_locks_usable_across_fork();

bool address_is_tcp(const char* address);
bool address_is_tls(const char* address);

}  // namespace hsmproxy

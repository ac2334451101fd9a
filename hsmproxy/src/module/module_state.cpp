#include "module_state.h"

#include <cstring>

#include "pool.h"

namespace hsmproxy {

module_settings settings{};
pthread_mutex_t init_mutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> pkcs11_initialized{false};
pid_t initialized_pid = 0;

namespace {

pthread_once_t fork_handlers_once = PTHREAD_ONCE_INIT;

void after_fork_in_child() {
    pool_unlock_after_fork();
    // The thread that may have held it does not exist in the child.
    pthread_mutex_init(&init_mutex, nullptr);
}

void install_fork_handlers() {
    pthread_atfork(pool_lock_for_fork, pool_unlock_after_fork, after_fork_in_child);
}

}  // namespace

void keep_locks_usable_across_fork() {
    pthread_once(&fork_handlers_once, install_fork_handlers);
}

void store_setting(char (&setting)[kSettingSize], const char* value) {
    std::strncpy(setting, value, kSettingSize - 1);
    setting[kSettingSize - 1] = '\0';
}

bool address_is_tcp(const char* address) {
    return std::strncmp(address, "tcp://", 6) == 0;
}
bool address_is_tls(const char* address) {
    return std::strncmp(address, "tls://", 6) == 0;
}

}  // namespace hsmproxy

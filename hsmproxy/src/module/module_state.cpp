#include "module_state.h"

#include <unistd.h>

#include <cstring>

namespace hsmproxy {

module_settings settings{};
pthread_mutex_t init_mutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> pkcs11_initialized{false};

namespace {

// Never destroyed: at exit, or when the module is unloaded without C_Finalize, a state still
// published must not be torn down after the TLS library has cleaned up after itself.
std::atomic<state_ptr>& published = *new std::atomic<state_ptr>();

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

process_state::process_state(const module_settings& from,
                             const unsigned char (&identifier)[kApplicationIdSize])
    : socket_address(from.socket_address), psk_file(from.psk_file), pid(getpid()) {
    std::memcpy(application_id, identifier, kApplicationIdSize);
}

state_ptr current_state() {
    return published.load(std::memory_order_acquire);
}

void publish_state(state_ptr state) {
    pkcs11_initialized.store(state != nullptr);
    published.store(std::move(state), std::memory_order_release);
}

void keep_locks_usable_across_fork() {
    pthread_once(&fork_handlers_once, install_fork_handlers);
}

void store_setting(char (&setting)[kSettingSize], const char* value) {
    std::strncpy(setting, value, kSettingSize - 1);
    setting[kSettingSize - 1] = '\0';
}

}  // namespace hsmproxy

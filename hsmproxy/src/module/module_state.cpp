#include "module_state.h"

#include <cstring>

namespace hsmproxy {

module_settings settings{};
pthread_mutex_t init_mutex = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> pkcs11_initialized{false};
pid_t initialized_pid = 0;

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

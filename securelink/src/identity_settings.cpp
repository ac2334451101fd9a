// The identity settings: set by callers, read by the clients' threads.
#include "securelink/identitysettings.h"

#include <array>
#include <mutex>

namespace {

struct IdentitySettings {
    std::mutex mutex;
    std::array<TCString, 4> values;
};

IdentitySettings& settings() {
    static IdentitySettings instance;
    return instance;
}

std::size_t slotOf(TSecurelinkIdentity which) {
    return static_cast<std::size_t>(which);
}

}  // namespace

void setSecurelinkIdentity(TSecurelinkIdentity which, const TCString& base64) {
    IdentitySettings& s = settings();
    const std::lock_guard lock(s.mutex);
    s.values.at(slotOf(which)) = base64;
}

TCString getSecurelinkIdentity(TSecurelinkIdentity which) {
    IdentitySettings& s = settings();
    const std::lock_guard lock(s.mutex);
    return s.values.at(slotOf(which));
}

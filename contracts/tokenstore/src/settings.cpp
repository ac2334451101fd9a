// Module paths per media type and the default start password.
#include "tokenstore/settings.h"

#include <baselib/files.h>

#include <openssl/crypto.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

constexpr std::array kSoftHsmModulePaths{
    "/usr/lib/softhsm/libsofthsm2.so",
    "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so",
    "/usr/lib/aarch64-linux-gnu/softhsm/libsofthsm2.so",
};

struct Settings {
    std::mutex mutex;
    std::map<int, TCString> modulePaths;
    TCString defaultStartPassword;
    // Runs at process exit, so the password does not stay in memory that is given back.
    ~Settings() { wipeSecret(defaultStartPassword); }
};

Settings& settings() {
    static Settings instance;  // function-local static: initialised once, thread-safe
    return instance;
}

// The first existing file in list order wins. The error_code overload makes a path that can't be
// examined count as absent instead of throwing.
TCString installedSoftHsmModule() {
    std::error_code error;
    for (const char* path : kSoftHsmModulePaths) {
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return {};
}

}  // namespace

// The bytes are overwritten before clear, which only resets the length. OPENSSL_cleanse is used
// because a plain memset before a release may be optimised away.
void wipeSecret(TCString& secret) {
    if (!secret.empty()) {
        OPENSSL_cleanse(secret.data(), secret.size());
    }
    secret.clear();
}

void setP11ModulePath(int mediaType, const TCString& path) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    // An empty path removes the setting, so getP11ModulePath goes back to its fallbacks.
    if (path.empty()) {
        s.modulePaths.erase(mediaType);
    } else {
        s.modulePaths[mediaType] = path;
    }
}

// An explicitly set path comes first, for any media type. Only kP11MediaHSM goes on to the
// environment variable and then to the installed SoftHSM; for other types the result is empty.
TCString getP11ModulePath(int mediaType) {
    {
        auto& s = settings();
        std::lock_guard lock(s.mutex);
        if (auto it = s.modulePaths.find(mediaType); it != s.modulePaths.end()) {
            return it->second;
        }
    }
    if (mediaType != kP11MediaHSM) {
        return {};
    }
    if (const char* fromEnvironment = std::getenv("LYX_PKCS11_MODULE");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return installedSoftHsmModule();
}

// The password set in the process wins over the file named in the environment. The inner block
// releases the lock before the file is read.
TCString getCTXDef_p() {
    {
        auto& s = settings();
        std::lock_guard lock(s.mutex);
        if (!s.defaultStartPassword.empty()) {
            return s.defaultStartPassword;
        }
    }
    if (const char* file = std::getenv("LYX_CTX_DEF_PIN_FILE"); file != nullptr && *file != '\0') {
        TCString pin;
        // A file that can't be read gives the same empty result as no file at all, so callers
        // can't tell the two apart.
        return isErrorCode(readPasswordFile(file, pin)) ? TCString() : pin;
    }
    return {};
}

void setCTXDef_p(const TCString& password) {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    // Wiped first, because assignment may reuse or release the old buffer without overwriting it.
    wipeSecret(s.defaultStartPassword);
    s.defaultStartPassword = password;
}

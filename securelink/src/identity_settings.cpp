// The identity settings: set by callers, else read from the identity file; read by the clients'
// threads.
#include "securelink/identitysettings.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include <baselib/files.h>

namespace {

constexpr std::size_t kIdentityCount = 6;

struct IdentitySettings {
    std::mutex mutex;
    std::array<std::optional<TCString>, kIdentityCount> values;
};

IdentitySettings& settings() {
    static IdentitySettings instance;
    return instance;
}

std::size_t slotOf(TSecurelinkIdentity which) {
    return static_cast<std::size_t>(which);
}

// The identity file's key of each slot, in the enumeration's order.
constexpr std::array<std::string_view, kIdentityCount> kFileKeys = {
    "admin-container",
    "storage-client-container",
    "storage-client-certificate",
    "storage-server-certificate",
    "admin-container-password-file",
    "storage-client-container-password-file",
};

bool isPassword(TSecurelinkIdentity which) {
    return which == TSecurelinkIdentity::adminContainerPassword ||
           which == TSecurelinkIdentity::storageClientContainerPassword;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The file named for the key in the identity file, resolved against its folder; empty when the
// file or the key is missing.
TCString namedFile(const TCString& identityFile, std::string_view key) {
    std::string content;
    if (isErrorCode(readRegularFile(identityFile, content))) {
        return {};
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos ||
            trimmed(line.substr(0, equals)) != key) {
            continue;
        }
        const std::string_view file = trimmed(line.substr(equals + 1));
        if (file.empty()) {
            return {};
        }
        if (file.front() == '/') {
            return TCString(file);
        }
        return makePathName(extractDirectory(identityFile), file);
    }
    return {};
}

// The Base64 of a file's object: the text between PEM armour lines, Base64 text as it stands,
// anything else (DER, PKCS#12) encoded.
TCString base64OfFile(const TCString& path) {
    std::string content;
    if (isErrorCode(readRegularFile(path, content))) {
        return {};
    }
    std::string_view text = content;
    if (const auto begin = text.find("-----BEGIN"); begin != std::string_view::npos) {
        const auto bodyStart = text.find('\n', begin);
        const auto bodyEnd = text.find("-----END", begin + 1);
        if (bodyStart == std::string_view::npos || bodyEnd == std::string_view::npos ||
            bodyEnd < bodyStart) {
            return {};
        }
        text = text.substr(bodyStart + 1, bodyEnd - bodyStart - 1);
    }
    std::string decoded;
    if (tcs::fromBase64(text, decoded) && !decoded.empty()) {
        return tcs::toBase64(decoded);
    }
    return tcs::toBase64(content);
}

TCString fromIdentityFile(TSecurelinkIdentity which) {
    const TCString file = namedFile(getSecurelinkIdentityFile(), kFileKeys.at(slotOf(which)));
    if (file.empty()) {
        return {};
    }
    if (isPassword(which)) {
        TCString password;
        return isErrorCode(readPasswordFile(file, password)) ? TCString{} : password;
    }
    return base64OfFile(file);
}

}  // namespace

void setSecurelinkIdentity(TSecurelinkIdentity which, const TCString& base64) {
    IdentitySettings& s = settings();
    const std::lock_guard lock(s.mutex);
    s.values.at(slotOf(which)) = base64;
}

TCString getSecurelinkIdentity(TSecurelinkIdentity which) {
    {
        IdentitySettings& s = settings();
        const std::lock_guard lock(s.mutex);
        if (const std::optional<TCString>& value = s.values.at(slotOf(which))) {
            return *value;
        }
    }
    return fromIdentityFile(which);
}

void resetSecurelinkIdentities() {
    IdentitySettings& s = settings();
    const std::lock_guard lock(s.mutex);
    s.values.fill(std::nullopt);
}

TCString getSecurelinkIdentityFile() {
    if (const char* path = std::getenv("SECURELINK_IDENTITIES"); path != nullptr && *path) {
        return path;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config) {
        return makePathName(config, "securelink/identities.conf");
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home) {
        return makePathName(home, ".config/securelink/identities.conf");
    }
    return {};
}

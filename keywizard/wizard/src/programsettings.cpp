/*
 * Finds the settings file and reads single values from it. The path from programSettingsPath is
 * passed to each reader, and a missing value comes back as an empty string.
 */
#include <array>

#include "baselib/files.h"
#include "baselib/inifile.h"
#include "wizard/startup.h"

namespace {
// The reader's buffer: 259 characters and the terminator.
constexpr std::size_t kValueBufferSize = 260;
}  // namespace

TCString programSettingsPath(const TCString& programPath, const TCString& systemConfigDir) {
    const TCString beside = changeFileExt(programPath, ".ini");
    if (systemConfigDir.empty() || fileExists(beside))
        return beside;
    // With "/opt/kw/keywizard" and "/etc", the folder "/opt/kw" has 7 characters, so the name
    // starts at 8, past the slash: "/etc/keywizard.ini".
    return makePathName(systemConfigDir, beside.substr(extractDirectory(beside).size() + 1));
}

TCString readProgramSetting(const TCString& settingsPath, const char* key) {
    std::array<char, kValueBufferSize> buffer{};
    const std::size_t length =
        TCSIniFile(settingsPath).readString("", key, "", buffer.data(), buffer.size());
    return TCString(buffer.data(), length);
}

TCString readRegistrationServiceUrl(const TCString& settingsPath) {
    return readProgramSetting(settingsPath, "httpRA");
}

TCString readRegistrationServiceCaFile(const TCString& settingsPath) {
    const TCString file = readProgramSetting(settingsPath, "httpRACaFile");
    // Emptiness is tested first because front() needs a character, and an unset value must not
    // become a path.
    if (file.empty() || file.front() == '/')
        return file;
    return changeFileName(settingsPath, file);
}

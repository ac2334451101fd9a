#include <array>

#include "baselib/files.h"
#include "baselib/inifile.h"
#include "wizard/startup.h"

namespace {
// The reader's buffer: 259 characters and the terminator.
constexpr std::size_t kUrlBufferSize = 260;
}  // namespace

TCString programSettingsPath(const TCString& programPath) {
    return changeFileExt(programPath, ".ini");
}

TCString readRegistrationServiceUrl(const TCString& settingsPath) {
    std::array<char, kUrlBufferSize> buffer{};
    const std::size_t length =
        TCSIniFile(settingsPath).readString("", "httpRA", "", buffer.data(), buffer.size());
    return TCString(buffer.data(), length);
}

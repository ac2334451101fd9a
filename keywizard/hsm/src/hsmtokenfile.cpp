/*
 * Ties the HSM token list to an ini file through a loader that treats a missing file as an empty
 * list.
 */
#include "hsm/hsmtokenfile.h"

#include <filesystem>

#include "dialogs/deviceoptions.h"
#include "hsm/hsmtokens.h"
#include "hsm/hsmtokenwindows.h"

namespace {

TResult loadTokenFile(TCSIniFile& ini, std::intptr_t) {
    const TCString& path = hsmTokens().filePath();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        ini = TCSIniFile::fromText("[hsm]\n");  // no file yet: no tokens yet
        return 0;
    }
    ini = TCSIniFile(path);
    // The file exists at this point, so failing to load it is an error.
    return ini.isLoaded() ? 0 : 0xC0800002u;
}

}  // namespace

bool bindHsmTokenListToFile(const TCString& path) {
    TCHSMTokens& tokens = hsmTokens();
    tokens.setFilePath(path);
    tokens.setSaver(nullptr);
    tokens.setLoader(loadTokenFile);
    installHsmTokenChooser();
    setDeviceOptions(deviceOptions() | kDevOptHsmRead | kDevOptHsmWrite | kDevOptHsmTokenList);
    // Needs the path and loader set above.
    return tokens.load(true);
}

// The shared data folder: the environment, the installed layout, or the build tree.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "baselib/datadir.h"
#include "baselib/files.h"
#include "pki_version.h"

namespace fs = std::filesystem;

namespace {

fs::path installedDataDir() {
    const TCString programDir = getMainPathName();
    if (programDir.empty()) {
        return {};
    }
    return fs::path(programDir).parent_path() / "share" / "pkisuite";
}

}  // namespace

TCString getSharedDataDir() {
    if (const char* fromEnv = std::getenv("VERDAN_ALLUSERS"); fromEnv != nullptr && *fromEnv) {
        TCString dir = fromEnv;
        while (dir.size() > 1 && dir.back() == '/') {
            dir.pop_back();
        }
        return dir;
    }
    std::error_code error;
    const fs::path installed = installedDataDir();
    if (!installed.empty() && fs::is_directory(installed, error)) {
        return installed.lexically_normal().string();
    }
    return PKI_BUILD_DATA_DIR;
}

TCString getCatalogDir(const char* languageCode) {
    return getSharedDataDir() + "/locale/" + (languageCode != nullptr ? languageCode : "") +
           "/LC_MESSAGES";
}

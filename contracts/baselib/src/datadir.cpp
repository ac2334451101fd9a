// The shared data folder: the environment, the installed layout, or the build tree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "baselib/datadir.h"
#include "baselib/files.h"
#include "pki_version.h"

namespace fs = std::filesystem;

namespace {

// PKI_BUILD_DATA_DIR is <build tree>/share/pkisuite.
bool insideBuildTree(const fs::path& programDir) {
    std::error_code error;
    const fs::path buildTree =
        fs::weakly_canonical(fs::path(PKI_BUILD_DATA_DIR).parent_path().parent_path(), error);
    const fs::path program = fs::weakly_canonical(programDir, error);
    return std::mismatch(buildTree.begin(), buildTree.end(), program.begin(), program.end())
               .first == buildTree.end();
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
    const TCString programDir = getMainPathName();
    if (programDir.empty()) {
        return PKI_BUILD_DATA_DIR;
    }
    // An installed program keeps to its own tree, even when its data is missing there.
    const fs::path installed =
        (fs::path(programDir).parent_path() / "share" / "pkisuite").lexically_normal();
    std::error_code error;
    if (fs::is_directory(installed, error) || !insideBuildTree(programDir)) {
        return installed.string();
    }
    return PKI_BUILD_DATA_DIR;
}

TCString getCatalogDir(const char* languageCode) {
    return getSharedDataDir() + "/locale/" + (languageCode != nullptr ? languageCode : "") +
           "/LC_MESSAGES";
}

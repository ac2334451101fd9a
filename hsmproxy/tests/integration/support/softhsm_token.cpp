/*
 * Writes a SoftHSM2 configuration into the given folder, points the environment at it and runs
 * softhsm2-util to create the token.
 */
#include "softhsm_token.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "tools.h"

namespace pkcs11test {

SoftHsmToken::SoftHsmToken(const TempDir& folder) : configPath_(folder.file("softhsm2.conf")) {
    const std::string tokens = folder.file("tokens");
    mkdir(tokens.c_str(), 0700);
    // The temporary stream closes at the end of this statement, so the file is complete when
    // softhsm2-util reads it.
    std::ofstream(configPath_) << "directories.tokendir = " << tokens << "\n"
                               << "objectstore.backend = file\n"
                               << "log.level = ERROR\n"
                               << "slots.removable = false\n";
    setenv("SOFTHSM2_CONF", configPath_.c_str(), 1);
    const auto result = runCommand({tools().softhsmUtil, "--init-token", "--free", "--label",
                                    kTokenLabel, "--so-pin", kSoPin, "--pin", kUserPin});
    if (result.exitCode != 0) {
        error_ = "softhsm2-util --init-token failed: " + result.output;
    }
}

}  // namespace pkcs11test

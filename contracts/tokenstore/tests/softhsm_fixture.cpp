/*
 * Builds a private SoftHSM2 store for each test and takes it down afterwards. SetUp writes a
 * configuration into a new temporary folder and points both the environment and the HSM media type
 * at it, so the command-line tool and the loaded module work on the same tokens. openUserToken
 * chains the helpers: the tool makes the token, findSlot looks it up by label, then a session is
 * opened and the user logs in. A failing step returns its own message and ends the chain.
 */
#include "softhsm_fixture.h"

#include <cstdlib>
#include <fstream>

#include "tokenstore/codes.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/settings.h"

namespace {

// A std::string may not be built from a null pointer, so an unset variable becomes an empty text,
// the same as one set to nothing.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string shellQuoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

void SoftHsmFixture::SetUp() {
    modulePath_ = environment("SOFTHSM2_MODULE");
    util_ = environment("SOFTHSM2_UTIL");
    // The skip leaves SetUp before a folder exists. TearDown still runs after it, which is why it
    // tests directory_ for being empty.
    if (modulePath_.empty() || !std::filesystem::exists(modulePath_) || util_.empty()) {
        GTEST_SKIP() << "SoftHSM2 (module and softhsm2-util) is not installed";
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tokenstore-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::create_directory(directory_ / "tokens");
    const auto config = directory_ / "softhsm2.conf";
    std::ofstream(config) << "directories.tokendir = " << (directory_ / "tokens").string()
                          << "\nobjectstore.backend = file\nlog.level = ERROR\n";
    // This has to be set before the module is first initialised, because SoftHSM reads its
    // configuration then. The tool inherits the variable as a child process.
    setenv("SOFTHSM2_CONF", config.c_str(), 1);
    setP11ModulePath(kP11MediaHSM, modulePath_);
}

void SoftHsmFixture::TearDown() {
    // Every module is unloaded so that the next test's configuration is read afresh.
    TCP11TokenStorage::closeAll();
    setP11ModulePath(kP11MediaHSM, "");
    if (!directory_.empty()) {
        std::filesystem::remove_all(directory_);
    }
}

bool SoftHsmFixture::initTokenWithTool(const std::string& label) {
    const std::string command = shellQuoted(util_) + " --init-token --free --label " +
                                shellQuoted(label) + " --so-pin " + shellQuoted(kSoPin) +
                                " --pin " + shellQuoted(kUserPin) + " >/dev/null";
    // A zero status means that the shell ran and the tool reported success.
    return std::system(command.c_str()) == 0;
}

::testing::AssertionResult SoftHsmFixture::findSlot(const std::string& label, TCP11Slot& slot) {
    // The uninitialised-slot option stays unset here, as the token being looked for already has a
    // label. When no label matches, the caller's slot is left as it was.
    TCP11ActiveToken active(kP11MediaHSM);
    TCP11Slots slots;
    if (const TResult status = active.directory(slots); isErrorCode(status)) {
        return ::testing::AssertionFailure() << "directory: " << getTokenStoreErrorText(status);
    }
    for (const auto& candidate : slots) {
        if (candidate.getLabel() == label) {
            slot = candidate;
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no token labelled " << label;
}

::testing::AssertionResult SoftHsmFixture::openUserToken(const std::string& label,
                                                         TCP11Token& token) {
    if (!initTokenWithTool(label)) {
        return ::testing::AssertionFailure() << "softhsm2-util could not initialise a token";
    }
    TCP11Slot slot;
    if (auto found = findSlot(label, slot); !found) {
        return found;
    }
    // Opened read-write so that tests can create objects and key pairs on the token.
    if (const TResult status = token.startSession(slot, true); isErrorCode(status)) {
        return ::testing::AssertionFailure() << "session: " << getTokenStoreErrorText(status);
    }
    if (const TResult status = token.login(kUserPin, false); isErrorCode(status)) {
        return ::testing::AssertionFailure() << "login: " << getTokenStoreErrorText(status);
    }
    return ::testing::AssertionSuccess();
}

// Loading PKCS#11 modules: paths that do not load give documented codes, and a real module loads
// and unloads as often as asked.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>

#include "softhsm_fixture.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11lib.h"
#include "tokenstore/p11storage.h"
#include "tokenstore/settings.h"

namespace {

class ModuleTest : public SoftHsmFixture {};

// A real shared library that is no PKCS#11 module: the libcrypto this test runs with.
std::string sharedLibraryWithoutFunctionList() {
    // dladdr finds the loaded library that contains the given address. If it fails, dli_fname
    // stays null and the result is an empty string.
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&EVP_sha256), &info);
    return info.dli_fname ? info.dli_fname : "";
}

TEST_F(ModuleTest, PathsThatDoNotLoadGiveDocumentedCodes) {
    const auto textFile = directory() / "not-a-module.so";
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // load is tried.
    std::ofstream(textFile) << "text";
    const struct {
        std::string path;
        TResult expected;
    } cases[] = {
        {"", kP11NoModulePath},
        {(directory() / "missing.so").string(), kP11ModuleNotLoaded},
        {textFile.string(), kP11ModuleNotLoaded},
        {sharedLibraryWithoutFunctionList(), kP11NoFunctionList},
    };
    // An empty path would test the first case again instead of a library without a function list.
    ASSERT_FALSE(cases[3].path.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new object for each case, so that no state of an earlier failure carries over.
        TCP11Lib library(kP11MediaHSM);
        EXPECT_EQ(library.load(c.path), c.expected);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_EQ(library.functions(), nullptr);
        EXPECT_NE(getTokenStoreErrorText(c.expected), "");
    }
}

TEST_F(ModuleTest, BrokenConfigurationReachesEveryCaller) {
    // The path is read when a storage is opened. A failed open registers nothing, so each caller
    // below tries the load anew and gets the same code.
    setP11ModulePath(kP11MediaHSM, (directory() / "missing.so").string());
    TCP11ActiveToken active(kP11MediaHSM);
    EXPECT_EQ(active.status(), kP11ModuleNotLoaded);
    TCP11Slots slots;
    EXPECT_EQ(active.directory(slots), kP11ModuleNotLoaded);
    TCP11Slot slot;
    EXPECT_EQ(slot.initSlot(kP11MediaHSM, 0), kP11ModuleNotLoaded);
    TCString text;
    EXPECT_EQ(isTokenEmpty("any", text), kP11ModuleNotLoaded);

    // A media type nobody configured has no module at all.
    EXPECT_EQ(TCP11ActiveToken(7).status(), kP11NoModulePath);
}

TEST_F(ModuleTest, LoadsAndUnloadsRepeatedly) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto library = std::make_shared<TCP11Lib>(kP11MediaHSM);
        ASSERT_EQ(library->load(modulePath()), kResultOk);
        EXPECT_EQ(library->modulePath(), modulePath());
        TCP11Slots slots;
        ASSERT_EQ(slots.load(library, true), kResultOk);
        EXPECT_EQ(slots.count(), 1u);  // the free slot
        library->unload();
        // The pointer to the library is still valid, but after unload it has no function list, and
        // load checks for both.
        EXPECT_EQ(slots.load(library, true), kP11LibraryNotReady);
    }
}

TEST_F(ModuleTest, SecondUserOfALoadedModuleSharesIt) {
    TCP11Lib owner(kP11MediaHSM), second(kP11MediaHSM);
    ASSERT_EQ(owner.load(modulePath()), kResultOk);
    // Both objects load the same module into one process, so it is already initialised when the
    // second one arrives, and that must not count as a failure.
    ASSERT_EQ(second.load(modulePath()), kResultOk);
    second.unload();  // must not finalise the module under its owner
    CK_ULONG count = 0;
    // A finalised module would answer CKR_CRYPTOKI_NOT_INITIALIZED here.
    EXPECT_EQ(owner.functions()->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
}

TEST_F(ModuleTest, SlotsKeepTheirModuleAfterTheStorageCloses) {
    TCP11Slot slot;
    {
        TCP11ActiveToken active(kP11MediaHSM);
        // Needed because the token in the free slot is uninitialised and would be left out of the
        // list.
        active.setOption(kP11OptionListUninitialised, 1);
        TCP11Slots slots;
        ASSERT_EQ(active.directory(slots), kResultOk);
        ASSERT_FALSE(slots.empty());
        slot = slots.at(0);
    }
    // The active token and the list are gone by now and the registry drops its storage here, so
    // the module stays loaded only through the library held by the copied slot.
    TCP11TokenStorage::closeAll();
    EXPECT_EQ(slot.getTokenInfo(), kResultOk);
    EXPECT_EQ(slot.mediaType(), kP11MediaHSM);
}

}  // namespace

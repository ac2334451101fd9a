// The shared library as its users see it: linked, its interface works, and only its own
// symbols are visible.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include <memory>

#include "securelink/securelink.h"

namespace {

struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

TEST(SharedLibrary, InterfaceWorksThroughTheLibrary) {
    EXPECT_TRUE(KSSocketsStarted());  // done when the library was loaded
    EXPECT_EQ(16u, roundEncodeBuffSize(9));
    EXPECT_EQ("cmLogin", getQueryCodeName(0x1010010));
    TCVerdanSocketQuery query;
    ASSERT_EQ(kResultOk, query.setData("abc", 3));
    query.init();
    EXPECT_EQ(kResultOk, query.check());
}

TEST(SharedLibrary, ExportsItsInterfaceOnly) {
    const std::unique_ptr<void, LibraryCloser> library(
        dlopen(SECURELINK_SO_PATH, RTLD_NOW | RTLD_LOCAL));
    ASSERT_TRUE(library) << dlerror();
    const char* exported[] = {"_Z19roundEncodeBuffSizej", "_Z14KSStartSocketsv",
                              "_Z12parseAddressPKcPcS1_S0_", "_ZN14TCClientSocket7connectEPKcS1_"};
    for (const char* symbol : exported) {
        EXPECT_NE(nullptr, dlsym(library.get(), symbol)) << symbol;
    }
    // baselib and pkicore come from their own shared libraries, never from a copy inside ours.
    const char* foreign[] = {"_Z6zCrc32PKvmj", "_Z18vdnTranslateStringPKc",
                             "_ZN14TCThreadObject5startEv", "_Z12buildLyXBasei"};
    for (const char* symbol : foreign) {
        void* address = dlsym(library.get(), symbol);
        ASSERT_NE(nullptr, address) << symbol;
        Dl_info where{};
        ASSERT_NE(0, dladdr(address, &where)) << symbol;
        EXPECT_EQ(nullptr, std::strstr(where.dli_fname, "libsecurelink")) << symbol;
    }
}

}  // namespace

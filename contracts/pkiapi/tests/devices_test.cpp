// Device types and file containers through the device calls (tokens: token_test).
#include "containerfixture.h"

#include <baselib/translation.h>

namespace {

TEST(DevicesTest, TypesOfPaths) {
    const std::pair<const char*, int> cases[] = {
        {"/tmp/holder.pfx", kLyXDeviceFile}, {"$:SoftHSM #1a2b", kLyXDeviceHSM},
        {"P:Token #7", kLyXDeviceToken},     {"$:", kLyXDeviceHSM},
        {"C:\\keys\\a.pfx", kLyXDeviceFile}, {"", kLyXDeviceFile},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(LyX_GetContainerType(path), type) << path;
        EXPECT_EQ(LyX_IsFileContainer(path), type == kLyXDeviceFile ? 1 : 0) << path;
    }
    EXPECT_EQ(deviceTokenName("$:SoftHSM #1a2b"), "SoftHSM #1a2b");

    TCStringList all, devicesOnly;
    ASSERT_EQ(LyX_GetSupportedDevices(all, true), 3);
    ASSERT_EQ(LyX_GetSupportedDevices(devicesOnly, false), 2);
    EXPECT_EQ(all.objectAt(0), kLyXDeviceFile);
    EXPECT_EQ(devicesOnly.objectAt(1), kLyXDeviceHSM);
    EXPECT_EQ(all[0], "Файловый контейнер");
}

class FileDevicesTest : public ContainerFixture {};

TEST_F(FileDevicesTest, FileContainersExistAndAreCleaned) {
    const std::string path = makeContainer("holder", 100);
    EXPECT_EQ(LyX_FileExistsEx(path, kPassword, 0), 0u);
    EXPECT_EQ(LyX_FileExistsEx(dir_.file("missing.pfx"), kPassword, 0), kLyXNoKeys);
    EXPECT_EQ(LyX_CleanStorage(path, kPassword), 0u);
    EXPECT_EQ(LyX_FileExistsEx(path, kPassword, 0), kLyXNoKeys);
    EXPECT_EQ(LyX_CleanStorage(path, kPassword), 0u) << "nothing left to remove";
}

}  // namespace

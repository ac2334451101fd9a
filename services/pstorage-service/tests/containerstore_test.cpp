// The service's container store on a real SQLite file.
#include <gtest/gtest.h>

#include <securelink/pstoragecodes.h>

#include <tempfolder.h>

#include "containerstore.h"

namespace {

class ContainerStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(store.open(folder.file("store.db"))) << store.errorText(); }

    TTempFolder folder;
    TCContainerStore store;
};

TEST_F(ContainerStoreTest, KeepsNamedContainersAcrossReopening) {
    const std::string data(100, 'x');
    ASSERT_EQ(kResultOk, store.create("alpha", 1, 2));
    ASSERT_EQ(kResultOk, store.setData("alpha", data.data(), data.size()));
    ASSERT_EQ(kResultOk, store.create("beta", 0, 0));

    TCContainerStore reopened;
    ASSERT_TRUE(reopened.open(folder.file("store.db")));
    std::string read;
    EXPECT_EQ(kResultOk, reopened.getData("alpha", read));
    EXPECT_EQ(data, read);
    std::uint32_t size = 0;
    EXPECT_EQ(kResultOk, reopened.getDataSize("beta", size));
    EXPECT_EQ(0u, size);
    std::vector<std::string> names;
    EXPECT_EQ(kResultOk, reopened.list(names));
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta"}), names);
}

TEST_F(ContainerStoreTest, RefusesWhatIsMissingOrMalformed) {
    std::string data;
    std::uint32_t size = 0;
    EXPECT_EQ(kPstNoContainer, store.exists("none"));
    EXPECT_EQ(kPstNoContainer, store.getData("none", data));
    EXPECT_EQ(kPstNoContainer, store.getDataSize("none", size));
    EXPECT_EQ(kPstNoContainer, store.setData("none", "x", 1));
    EXPECT_EQ(kPstNoContainer, store.remove("none"));
    EXPECT_EQ(kPstBadParameter, store.create("", 0, 0));
    EXPECT_EQ(kPstBadParameter, store.create(std::string(128, 'n'), 0, 0));
    ASSERT_EQ(kResultOk, store.create(std::string(127, 'n'), 0, 0));
    EXPECT_EQ(kPstBadParameter, store.create(std::string(127, 'n'), 0, 0));
}

TEST_F(ContainerStoreTest, NamesAreDataNotSql) {
    const std::string hostile = "x'); DELETE FROM containers; --";
    ASSERT_EQ(kResultOk, store.create("keep", 0, 0));
    ASSERT_EQ(kResultOk, store.create(hostile, 0, 0));
    EXPECT_EQ(kResultOk, store.remove(hostile));
    EXPECT_EQ(kResultOk, store.exists("keep"));
}

TEST_F(ContainerStoreTest, DeleteAllEmptiesTheStore) {
    ASSERT_EQ(kResultOk, store.create("a", 0, 0));
    ASSERT_EQ(kResultOk, store.create("b", 0, 0));
    EXPECT_EQ(kResultOk, store.removeAll());
    std::vector<std::string> names;
    EXPECT_EQ(kResultOk, store.list(names));
    EXPECT_TRUE(names.empty());
}

}  // namespace

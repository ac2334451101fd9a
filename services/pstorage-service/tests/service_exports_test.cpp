// Every pst export against a running pstorage-service, over real loopback connections.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

#include <baselib/messages.h>
#include <pkicore/lyxcodes.h>

#include <securelink/errors.h>
#include <securelink/pstorage.h>
#include <securelink/pstorageclient.h>

#include "pstorage_fixture.h"

namespace {

class PStorageExportsTest : public PStorageServiceTest {
  protected:
    void SetUp() override {
        PStorageServiceTest::SetUp();
        service = startService(identities().server, "exports.db");
        ASSERT_TRUE(service->ready()) << service->output();
        port = service->port();
    }
    void TearDown() override {
        EXPECT_EQ(0, service->stop());
        PStorageServiceTest::TearDown();
    }

    void* connect() {
        void* handle = nullptr;
        EXPECT_EQ(kResultOk, pstCreateClient(&handle, 7, 1, "exports-test", port));
        return handle;
    }

    std::unique_ptr<TServiceProcess> service;
    unsigned port = 0;
};

TEST_F(PStorageExportsTest, ContainerLifeCycle) {
    ASSERT_EQ(kResultOk, checkPStorageRunning());
    void* handle = connect();
    ASSERT_NE(nullptr, handle);
    const std::string name = "life-cycle";
    std::vector<unsigned char> data(100);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i * 7 + 1);
    }

    EXPECT_EQ(kPstNoContainer, pstExistsContainer(handle, name.c_str()));
    ASSERT_EQ(kResultOk, pstCreateContainer(handle, name.c_str(), 1, 2));
    EXPECT_EQ(kResultOk, pstExistsContainer(handle, name.c_str()));
    EXPECT_EQ(kPstBadParameter, pstCreateContainer(handle, name.c_str(), 1, 2));
    ASSERT_EQ(kResultOk, pstSetContainerData(handle, name.c_str(), data.data(), 100));

    unsigned size = 0;
    EXPECT_EQ(kResultOk, pstGetContainerDataSize(handle, name.c_str(), &size));
    EXPECT_EQ(100u, size);
    // A buffer too small: the size it needs, nothing read.
    unsigned char small[10] = {};
    size = sizeof small;
    EXPECT_EQ(kPstNoMemory, pstGetContainerData(handle, name.c_str(), small, &size));
    EXPECT_EQ(100u, size);
    EXPECT_EQ(0, small[0]);
    std::vector<unsigned char> read(size);
    EXPECT_EQ(kResultOk, pstGetContainerData(handle, name.c_str(), read.data(), &size));
    EXPECT_EQ(data, read);

    // Empty data replaces the old data whole.
    EXPECT_EQ(kResultOk, pstSetContainerData(handle, name.c_str(), nullptr, 0));
    EXPECT_EQ(kResultOk, pstGetContainerDataSize(handle, name.c_str(), &size));
    EXPECT_EQ(0u, size);

    EXPECT_EQ(kResultOk, pstDeleteContainer(handle, name.c_str()));
    EXPECT_EQ(kPstNoContainer, pstDeleteContainer(handle, name.c_str()));
    EXPECT_EQ(kPstNoContainer, pstGetContainerData(handle, name.c_str(), read.data(), &size));
    EXPECT_EQ(kPstNoContainer, pstSetContainerData(handle, name.c_str(), "x", 1));
    EXPECT_EQ(kPstBadParameter, pstGetContainerDataSize(handle, name.c_str(), nullptr));
    EXPECT_EQ(kResultOk, pstDestroyClient(handle));
}

TEST_F(PStorageExportsTest, ListAndDeleteAllThroughTheClient) {
    TLyXProtStorageClient client(std::to_string(port).c_str());
    client.setupLoginPars("list-test", 1, 0, 0);
    ASSERT_EQ(kResultOk, client.connect(0, "127.0.0.1"));
    ASSERT_EQ(kResultOk, client.createContainer("b", 0, 0));
    ASSERT_EQ(kResultOk, client.createContainer("a", 0, 0));
    TCStringList names;
    ASSERT_EQ(kResultOk, client.listContainers(names));
    ASSERT_EQ(2u, names.count());
    EXPECT_EQ("a", names.at(0));
    EXPECT_EQ("b", names.at(1));
    EXPECT_EQ(kResultOk, client.deleteAll());
    ASSERT_EQ(kResultOk, client.listContainers(names));
    EXPECT_TRUE(names.empty());
    // A name the record cannot hold is refused before anything is sent.
    EXPECT_EQ(kPstWriteError, client.createContainer(std::string(128, 'n').c_str(), 0, 0));
    EXPECT_EQ(kPstWriteError, client.checkExistsContainer(nullptr));
}

TEST_F(PStorageExportsTest, HandlesZeroStaleAndMadeUp) {
    void* handle = connect();
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(kResultOk, pstDestroyClient(handle));

    unsigned size = 0;
    struct Case {
        const char* what;
        void* handle;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"zero", nullptr, kPstBadHandle},
        {"destroyed", handle, kLyXBadHandle},
        {"made up", reinterpret_cast<void*>(std::uintptr_t{0x12345678}), kLyXBadHandle},
        {"beyond 32 bits", reinterpret_cast<void*>(~std::uintptr_t{0}), kLyXBadHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, pstDeleteContainer(c.handle, "x"));
        EXPECT_EQ(c.expected, pstExistsContainer(c.handle, "x"));
        EXPECT_EQ(c.expected, pstCreateContainer(c.handle, "x", 0, 0));
        EXPECT_EQ(c.expected, pstSetContainerData(c.handle, "x", "x", 1));
        EXPECT_EQ(c.expected, pstGetContainerData(c.handle, "x", nullptr, &size));
        EXPECT_EQ(c.expected, pstGetContainerDataSize(c.handle, "x", &size));
        EXPECT_EQ(c.expected, pstDestroyClient(c.handle));
    }
}

TEST_F(PStorageExportsTest, PortZeroMeansTheDefaultService) {
    TLyXProtStorageClient byDefault;
    EXPECT_EQ("835", byDefault.getCASocket()->service());
    // Nothing listens at 835 here: the client went there, not to the service's port.
    void* handle = reinterpret_cast<void*>(std::uintptr_t{1});
    EXPECT_EQ(srvSocketCode(10061), pstCreateClient(&handle, 1, 0, "default-port", 0));
    EXPECT_EQ(nullptr, handle);
}

TEST_F(PStorageExportsTest, IdentitiesTheOtherEndDoesNotTrustAreRefused) {
    struct Case {
        const char* what;
        const TTestIdentity& client;
        const TTestIdentity& pinnedServer;
    };
    const Case cases[] = {
        // The real server's signature names a key identifier the client does not accept.
        {"pinned", identities().client, identities().otherServer},
        // The service finds no certificate for the stranger's signature.
        {"stranger", identities().stranger, identities().server},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useClient(c.client);
        useServerCertificate(c.pinnedServer);
        void* handle = reinterpret_cast<void*>(std::uintptr_t{1});
        EXPECT_EQ(kLyXCertNotFound, pstCreateClient(&handle, 1, 0, c.what, port));
        EXPECT_EQ(nullptr, handle);
    }
}

// An IPv4 address of this computer other than the loopback one; empty when there is none.
std::string otherLocalAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    std::string found;
    for (const ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) {
            found = text;
        }
    }
    freeifaddrs(list);
    return found;
}

TEST_F(PStorageExportsTest, ClientsFromAnotherAddressAreRefused) {
    const std::string address = otherLocalAddress();
    if (address.empty()) {
        GTEST_SKIP() << "this computer has no IPv4 address besides the loopback one";
    }
    TLyXProtStorageClient remote(std::to_string(port).c_str());
    EXPECT_TRUE(isErrorCode(remote.connect(0, address.c_str())));
    TLyXProtStorageClient local(std::to_string(port).c_str());
    EXPECT_EQ(kResultOk, local.connect(0, "127.0.0.1"));
}

TEST_F(PStorageExportsTest, ErrorTextsOfTheFacility) {
    EXPECT_EQ(BLIB_GetTextMessage(kPstNoContainer),
              pstGetErrorText(static_cast<int>(kPstNoContainer)));
    EXPECT_STRNE("", pstGetErrorText(static_cast<int>(kPstNotRunning)));
    // Each text is valid until the next call: keep a copy before asking for another.
    const std::string missing = pstGetErrorText(static_cast<int>(kPstNoContainer));
    EXPECT_NE(missing, pstGetErrorText(static_cast<int>(kPstNotRunning)));
}

TEST_F(PStorageServiceTest, NotRunningCreatesNothing) {
    EXPECT_EQ(kPstNotRunning, checkPStorageRunning());
    void* handle = reinterpret_cast<void*>(std::uintptr_t{1});
    EXPECT_EQ(kPstNotRunning, pstCreateClient(&handle, 1, 0, "absent", 0));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(kPstBadParameter, pstCreateClientEx(nullptr, 1, 0, "absent", 0));
}

}  // namespace

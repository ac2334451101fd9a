// The protected storage service started for a test, with identities made at test time: the
// storage server, the trusted storage client, and a second client and server that are trusted
// by nobody. The client settings of this process name the trusted client and the server.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <securelink/identitysettings.h>
#include <securelink/pstorage.h>
#include <securelink/runserver.h>

#include <serviceprocess.h>
#include <tempfolder.h>
#include <testpki.h>

struct TPStorageIdentities {
    TTestIdentity server;
    TTestIdentity client;
    TTestIdentity stranger;     // a client certificate the service does not trust
    TTestIdentity otherServer;  // a server certificate the clients do not pin
};

// One query's outcome: the container name holds what the client wrote.
inline bool readsBack(void* handle, const std::string& name, const std::string& expected) {
    std::string read(expected.size() + 16, '\0');
    unsigned size = static_cast<unsigned>(read.size());
    if (pstGetContainerData(handle, name.c_str(), read.data(), &size) != kResultOk) {
        return false;
    }
    read.resize(size);
    return read == expected;
}

class PStorageServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TTempFolder>();
        pki_ = std::make_unique<TTestPki>(folder_->path());
        identities_ = std::make_unique<TPStorageIdentities>();
        ASSERT_TRUE(pki_->valid());
        ASSERT_TRUE(pki_->make("storage-server", -1, identities_->server));
        ASSERT_TRUE(pki_->make("storage-client", -1, identities_->client));
        ASSERT_TRUE(pki_->make("stranger", -1, identities_->stranger));
        ASSERT_TRUE(pki_->make("other-server", -1, identities_->otherServer));
        // Each test process has its own run mutex, so that parallel runs do not see each other.
        setRunServerName(("Global\\LyX509_PSTORAGE_TEST_" + std::to_string(getpid())).c_str());
    }
    static void TearDownTestSuite() {
        identities_.reset();
        pki_.reset();
        folder_.reset();
    }

    void SetUp() override {
        useClient(identities().client);
        useServerCertificate(identities().server);
    }
    void TearDown() override { resetSecurelinkIdentities(); }

    static const TPStorageIdentities& identities() { return *identities_; }
    static std::string file(const std::string& name) { return folder_->file(name); }

    static void useClient(const TTestIdentity& client) {
        setSecurelinkIdentity(TSecurelinkIdentity::storageClientContainer, client.containerBase64);
        setSecurelinkIdentity(TSecurelinkIdentity::storageClientContainerPassword, client.password);
    }
    static void useServerCertificate(const TTestIdentity& server) {
        setSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate,
                              server.certificateBase64);
    }

    // The service with the given server identity on port ("0": a free one), its data in db.
    static std::unique_ptr<TServiceProcess> startService(const TTestIdentity& server,
                                                         const std::string& db,
                                                         const std::string& port = "0") {
        return std::make_unique<TServiceProcess>(
            PSTORAGE_SERVICE_PATH,
            std::vector<std::string>{"--port", port, "--container", server.containerPath,
                                     "--password-file", server.passwordPath, "--client-cert",
                                     identities().client.certificatePath, "--db", file(db),
                                     "--run-name", getRunServerName()},
            file("service.log"));
    }

  private:
    static inline std::unique_ptr<TTempFolder> folder_;
    static inline std::unique_ptr<TTestPki> pki_;
    static inline std::unique_ptr<TPStorageIdentities> identities_;
};

// The CA administration test service started for a test, with identities made at test time by
// the demo CA that the service also uses for key renewals.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <cafiles.h>
#include <securelink/defcerts.h>

#include <serviceprocess.h>
#include <tempfolder.h>
#include <testpki.h>

struct TCasIdentities {
    TTestIdentity server;
    TTestIdentity admin;       // profile 102
    TTestIdentity multiAdmin;  // profile 104: one client per handle
    TTestIdentity service;     // profile 333
    TTestIdentity clerk;       // profile 1: no administrator
    TTestIdentity expiring;    // profile 102, ends in 5 days
    TTestIdentity lasting;     // profile 102, ends in 100 days
};

class CasAdmServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TTempFolder>();
        pki_ = std::make_unique<TTestPki>(folder_->path());
        ids_ = std::make_unique<TCasIdentities>();
        ASSERT_TRUE(pki_->valid());
        ASSERT_TRUE(pki_->make("casadm-server", -1, ids_->server));
        ASSERT_TRUE(pki_->make("admin", 102, ids_->admin));
        ASSERT_TRUE(pki_->make("multi-admin", 104, ids_->multiAdmin));
        ASSERT_TRUE(pki_->make("service", 333, ids_->service));
        ASSERT_TRUE(pki_->make("clerk", 1, ids_->clerk));
        ASSERT_TRUE(pki_->make("expiring", 102, ids_->expiring, 5));
        ASSERT_TRUE(pki_->make("lasting", 102, ids_->lasting, 100));
        ASSERT_EQ(kResultOk, saveDemoCa(pki_->ca(), file("ca.pfx"), file("ca.pass")));
    }
    static void TearDownTestSuite() {
        ids_.reset();
        pki_.reset();
        folder_.reset();
    }
    void TearDown() override { clearDefCertList(); }

    static const TCasIdentities& ids() { return *ids_; }
    static std::string file(const std::string& name) { return folder_->file(name); }
    static const TTestPki& pki() { return *pki_; }

    // The service on a free port, its data in db; the administrators' certificates trusted and
    // the expiring and lasting ones imported.
    static std::unique_ptr<TServiceProcess> startService(const std::string& db,
                                                         const std::string& revision = "94") {
        std::vector<std::string> arguments{"--port",
                                           "0",
                                           "--container",
                                           ids().server.containerPath,
                                           "--password-file",
                                           ids().server.passwordPath,
                                           "--db",
                                           file(db),
                                           "--ca",
                                           file("ca.pfx"),
                                           "--ca-password-file",
                                           file("ca.pass"),
                                           "--revision",
                                           revision};
        for (const TTestIdentity* trusted : {&ids().admin, &ids().multiAdmin, &ids().service,
                                             &ids().clerk, &ids().expiring, &ids().lasting}) {
            arguments.insert(arguments.end(), {"--trust", trusted->certificatePath});
        }
        for (const TTestIdentity* imported : {&ids().expiring, &ids().lasting}) {
            arguments.insert(arguments.end(), {"--import", imported->certificatePath});
        }
        return std::make_unique<TServiceProcess>(CASADM_SERVICE_PATH, arguments,
                                                 file("service.log"));
    }
    // The clients verify the server's handshake signature with the default certificate list.
    static void trustServer() {
        TLyX509 copy = ids().server.certificate;
        addCertToDefList(&copy, true);
    }

  private:
    static inline std::unique_ptr<TTempFolder> folder_;
    static inline std::unique_ptr<TTestPki> pki_;
    static inline std::unique_ptr<TCasIdentities> ids_;
};

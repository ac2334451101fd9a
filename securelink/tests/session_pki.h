// The identities of session tests and benchmarks, made at run time in a temporary folder: a CA,
// a server and two clients that it certified (in the default certificate list), and a rogue
// server whose certificate nobody trusts. Each identity is a file container with a password
// file and its certificate as PEM, as the services take them.
#pragma once

#include <memory>
#include <string>

#include <pkiapi/container.h>
#include <pkiapi/create.h>
#include <pkicore/x509list.h>

#include "securelink/defcerts.h"
#include "testpki.h"

struct SessionIdentity {
    std::string container;
    std::string passwordFile;
    std::string password;
    std::string certificate;  // PEM
    std::unique_ptr<TLyX509> cert;

    // A loaded copy of the container; throws when it does not load.
    std::unique_ptr<TLyX509Csp> load() const {
        auto csp = std::make_unique<TLyX509Csp>();
        testpki::require(!isErrorCode(csp->load(container, password.c_str())), "load " + container);
        return csp;
    }
};

class SessionPki {
  public:
    SessionPki() {
        testpki::CertSpec caSpec;
        caSpec.commonName = "Тестовый ЦСК";
        caSpec.ca = true;
        ca_ = testpki::makeCert(caSpec);
        server = make("server", "Сервер сеансов", 5001, &ca_);
        alice = make("alice", "Алиса Клиентка", 5002, &ca_);
        bob = make("bob", "Боб Клиент", 5003, &ca_);
        rogue = make("rogue", "Чужой сервер", 5004, nullptr);
    }

    // The trusted identities into the default certificate list (the rogue one stays out).
    void trust() const {
        for (const SessionIdentity* identity : {&server, &alice, &bob}) {
            addCertToDefList(identity->cert.get(), true);
        }
    }

    const testpki::TempDir& dir() const { return dir_; }

    SessionIdentity server;
    SessionIdentity alice;
    SessionIdentity bob;
    SessionIdentity rogue;

  private:
    SessionIdentity make(const std::string& name, const std::string& commonName, long serial,
                         const testpki::Issued* issuer) {
        testpki::CertSpec spec;
        spec.commonName = commonName;
        spec.serial = serial;
        const testpki::Issued issued = testpki::makeCert(spec, issuer);
        SessionIdentity identity;
        identity.container = dir_.file(name + ".pfx");
        identity.passwordFile = dir_.file(name + ".pass");
        identity.password = "пароль-" + name;
        identity.certificate = dir_.file(name + ".crt");
        identity.cert = std::make_unique<TLyX509>(issued.cert.get());
        TLyX509List others;
        if (issuer != nullptr) {
            others.addCopy(TLyX509(issuer->cert.get()));
        }
        const TLyXNewContainerKey signature{issued.key.get(), identity.cert.get()};
        testpki::require(
            !isErrorCode(LyX_CreateFileContainer(identity.container, identity.password.c_str(),
                                                 signature, nullptr, others)),
            "container " + name);
        testpki::writeFile(identity.passwordFile, identity.password);
        testpki::writePem(identity.certificate, issued.cert.get());
        return identity;
    }

    testpki::TempDir dir_;
    testpki::Issued ca_;
};

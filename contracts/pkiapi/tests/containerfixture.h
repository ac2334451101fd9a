// Test fixture: a temporary folder with a CA and file containers made for the test.
#pragma once

#include "testpki.h"

#include <pkiapi/pkiapi.h>

#include <pkicore/oids.h>

#include <gtest/gtest.h>

#include <string>

class ContainerFixture : public ::testing::Test {
  public:
    static constexpr const char* kPassword = "старый-пароль-1";

  protected:
    void SetUp() override {
        registerPkiApiMessages();
        testpki::CertSpec caSpec;
        caSpec.commonName = "Test CA";
        caSpec.ca = true;
        ca_ = testpki::makeCert(caSpec);
    }

    // A container whose certificates end `daysLeft` days from now (negative: expired).
    std::string makeContainer(const std::string& name, long daysLeft, bool start = false,
                              bool withKeyAgreement = true) {
        testpki::CertSpec spec;
        spec.commonName = "Holder " + name;
        spec.notBefore = -400L * 86400;
        spec.notAfter = daysLeft * 86400;
        if (start) {
            spec.extendedKeyUsage.push_back(LYX_OID_ROLE_ARC ".0");
        } else {
            spec.profile = 1;
        }
        testpki::Issued sign = testpki::makeCert(spec, &ca_);
        spec.keyUsage = "keyAgreement";
        testpki::Issued ka = testpki::makeCert(spec, &ca_);
        TLyX509 signCert = sign.lyx(), kaCert = ka.lyx();
        TLyX509List others;
        others.addCopy(ca_.lyx());
        TLyXNewContainerKey signature{sign.key.get(), &signCert};
        TLyXNewContainerKey keyAgreement{ka.key.get(), &kaCert};
        const std::string path = dir_.file(name + ".pfx");
        EXPECT_EQ(LyX_CreateFileContainer(path, kPassword, signature,
                                          withKeyAgreement ? &keyAgreement : nullptr, others),
                  0u);
        return path;
    }

    void writeCaFiles() {
        testpki::writePem(dir_.file("ca.pem"), ca_.cert.get());
        testpki::writePemKey(dir_.file("ca.key"), ca_.key.get());
    }

    testpki::TempDir dir_;
    testpki::Issued ca_;
};

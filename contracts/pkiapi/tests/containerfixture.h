// Test fixture: a temporary folder with a CA and file containers made for the test.
#pragma once

#include "testpki.h"

#include <pkiapi/pkiapi.h>

#include <pkicore/oids.h>
#include <pkicore/osslptr.h>

#include <openssl/cms.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace testcontainer {

inline std::vector<unsigned char> object(const TLyX509Csp& csp, int kind) {
    unsigned length = 0x4000;
    std::vector<unsigned char> buffer(length);
    if (isErrorCode(csp.LyX_GetX509Object(buffer.data(), &length, kind))) {
        return {};
    }
    buffer.resize(length);
    return buffer;
}

// The signing time of a signed request (".rq7"); -1 when it carries none.
inline std::time_t signingTime(const std::vector<unsigned char>& signedRequest) {
    const unsigned char* cursor = signedRequest.data();
    pkicore::CmsPtr cms(
        d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(signedRequest.size())));
    CMS_SignerInfo* signer =
        cms ? sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0) : nullptr;
    const int index = signer ? CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1) : -1;
    const ASN1_TYPE* value =
        index >= 0 ? X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(signer, index), 0) : nullptr;
    std::tm fields{};
    if (value == nullptr ||
        (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME) ||
        ASN1_TIME_to_tm(value->value.utctime, &fields) != 1) {
        return -1;
    }
    return timegm(&fields);
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    testpki::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Issues a certificate for a bare request with the openssl command line as the CA; its DER.
inline std::string issueWithOpenssl(const testpki::TempDir& dir, const testpki::Issued& ca,
                                    const std::vector<unsigned char>& bareRequest) {
    testpki::writePem(dir.file("ca.pem"), ca.cert.get());
    testpki::writePemKey(dir.file("ca.key"), ca.key.get());
    writeBytes(dir.file("req.der"), bareRequest);
    testpki::writeFile(dir.file("ext.cnf"),
                       "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"
                       "keyUsage=critical,digitalSignature,nonRepudiation\n");
    std::string output;
    EXPECT_EQ(
        testpki::runOpenssl("x509 -req -inform DER -in " + dir.file("req.der") + " -CA " +
                                dir.file("ca.pem") + " -CAkey " + dir.file("ca.key") +
                                " -set_serial 4242 -days 365 -extfile " + dir.file("ext.cnf") +
                                " -outform DER -out " + dir.file("issued.der"),
                            &output),
        0)
        << output;
    return testpki::readFile(dir.file("issued.der"));
}

// The holder's key and certificate exported as older tools do (RC2-40, openssl's -legacy) into
// path, protected with the password in passwordFile.
inline void exportLegacyPkcs12(const testpki::TempDir& dir, const testpki::Issued& holder,
                               const std::string& passwordFile, const std::string& path) {
    testpki::writePem(dir.file("holder.pem"), holder.cert.get());
    testpki::writePemKey(dir.file("holder.key"), holder.key.get());
    std::string output;
    ASSERT_EQ(testpki::runOpenssl("pkcs12 -export -legacy -in " + dir.file("holder.pem") +
                                      " -inkey " + dir.file("holder.key") + " -out " + path +
                                      " -passout file:" + passwordFile,
                                  &output),
              0)
        << output;
}

// Checks a signed request (".rq7") and its bare PKCS#10 with the openssl command line.
inline void expectOpensslAccepts(const testpki::TempDir& dir,
                                 const std::vector<unsigned char>& signedRequest,
                                 const std::vector<unsigned char>& bareRequest) {
    writeBytes(dir.file("check.rq7"), signedRequest);
    writeBytes(dir.file("check.p10"), bareRequest);
    std::string output;
    EXPECT_EQ(testpki::runOpenssl("cms -verify -inform DER -in " + dir.file("check.rq7") +
                                      " -noverify -out " + dir.file("inner.der"),
                                  &output),
              0)
        << output;
    EXPECT_EQ(testpki::readFile(dir.file("inner.der")), testpki::readFile(dir.file("check.p10")));
    EXPECT_EQ(
        testpki::runOpenssl("req -verify -noout -inform DER -in " + dir.file("check.p10"), &output),
        0)
        << output;
}

}  // namespace testcontainer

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

// A key container on a token for the tests: token key pairs with certificates of a test CA,
// written with the container's role labels, and certificates of that CA for new keys.
#pragma once

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <vector>

#include "pkicore/x509.h"
#include "testpki.h"
#include "tokenstore/p11token.h"

namespace tokencontainer {

// A certificate of the CA for a public key (the test issuer makes its own key: swapped).
inline std::vector<unsigned char> certificateFor(const testpki::Issued& ca,
                                                 const testpki::CertSpec& spec, EVP_PKEY* key) {
    testpki::Issued issued = testpki::makeCert(spec, &ca);
    X509* cert = issued.cert.get();
    X509_EXTENSION_free(
        X509_delete_ext(cert, X509_get_ext_by_NID(cert, NID_subject_key_identifier, -1)));
    X509_set_pubkey(cert, key);
    testpki::addExtension(cert, ca.cert.get(), NID_subject_key_identifier, "hash");
    EXPECT_GT(X509_sign(cert, ca.key.get(), EVP_sha256()), 0);
    return TLyX509(cert).der();
}

// The certificate of the CA for the key of a bare PKCS#10 request.
inline std::vector<unsigned char> certificateForRequest(const testpki::Issued& ca,
                                                        const std::vector<unsigned char>& request,
                                                        bool signing) {
    const unsigned char* cursor = request.data();
    pkicore::X509ReqPtr parsed(d2i_X509_REQ(nullptr, &cursor, static_cast<long>(request.size())));
    EXPECT_TRUE(parsed);
    if (!parsed) {
        return {};
    }
    testpki::CertSpec spec;
    spec.commonName = "Token holder";
    spec.profile = 1;
    if (!signing) {
        spec.keyUsage = "keyAgreement";
    }
    return certificateFor(ca, spec, X509_REQ_get0_pubkey(parsed.get()));
}

// The container's current keys (signature and key agreement) with certificates ending
// daysLeft from now, and the CA certificate.
inline void writeContainer(const TCP11Slot& slot, const char* pin, const testpki::Issued& ca,
                           long daysLeft) {
    TCP11Token token;
    ASSERT_EQ(token.startSession(slot, true), 0u);
    ASSERT_EQ(token.login(pin, false), 0u);
    for (bool signing : {true, false}) {
        const char* label = signing ? "lyx-sign" : "lyx-ka";
        TCP11KeyPair pair;
        ASSERT_EQ(token.generateEcKeyPair(
                      label, {}, signing ? TP11KeyUsage::sign : TP11KeyUsage::derive, pair),
                  0u);
        TCP11Bytes spki;
        ASSERT_EQ(token.publicKeyDer(pair.publicKey, spki), 0u);
        const unsigned char* cursor = spki.data();
        pkicore::EvpPkeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(spki.size())));
        ASSERT_TRUE(key);
        testpki::CertSpec spec;
        spec.commonName = "Token holder";
        spec.notBefore = -400L * 86400;
        spec.notAfter = daysLeft * 86400;
        spec.profile = 1;
        if (!signing) {
            spec.keyUsage = "keyAgreement";
        }
        const std::vector<unsigned char> der = certificateFor(ca, spec, key.get());
        TLyX509 cert;
        ASSERT_EQ(cert.fromDER(der.data(), der.size()), 0u);
        const std::vector<unsigned char> keyId = cert.getKeyID();
        const TCP11Bytes id(keyId.begin(), keyId.end());
        ASSERT_EQ(token.setLabelAndId(pair.privateKey, label, id), 0u);
        ASSERT_EQ(token.setLabelAndId(pair.publicKey, label, id), 0u);
        ASSERT_EQ(token.createCertificate(label, id, TCP11Bytes(der.begin(), der.end())), 0u);
    }
    const std::vector<unsigned char> caDer = ca.lyx().der();
    ASSERT_EQ(token.createCertificate("lyx-ca", {}, TCP11Bytes(caDer.begin(), caDer.end())), 0u);
}

}  // namespace tokencontainer

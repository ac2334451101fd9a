// Certificate requests: made here and checked by openssl, made by openssl and read here, and the
// signed request (CMS around the PKCS#10) with its confirmation modes.
#include "testpki.h"

#include <gtest/gtest.h>

#include "pkicore/kindflags.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/signedreq.h"
#include "pkicore/x509req.h"

#include <baselib/translation.h>

using testpki::runOpenssl;

namespace {

// Takes certificate requests through DER in both directions and then judges signed requests by who
// confirmed them. A test usually builds a PKCS#10 through makeRequest or makeX509Req, wraps it
// with makeSignedReq under the key and certificate of a testpki::Issued, and checks the result
// either through the openssl command line or after decoding into a fresh object. Decoding afresh
// matters because the checks then see what was encoded, not what the maker still held in memory.
// Each test has its own fixture object, so keys, files and the temporary folder are not shared
// between tests.
class RequestTest : public ::testing::Test {
  protected:
    // The kind description is compared with a Russian literal below, so the language has to be set
    // before a test body runs.
    void SetUp() override { setCurrentLanguageID(kLangRussian); }

    // Uses EXPECT because ASSERT works only in functions returning void. After a failed build the
    // test therefore goes on with whatever the request then holds.
    TLyX509Req makeRequest(EVP_PKEY* key, bool preterm = false,
                           unsigned keyUsage = KU_DIGITAL_SIGNATURE) {
        TLyXReqParams params;
        // The unsigned-request test repeats this subject and these parameters and compares the
        // encoded bodies byte for byte, so a change here must be made there too.
        params.subject = {{"CN", "Олена Коваль"}, {"O", "Test & <Co>"}, {"serialNumber", "UA-7"}};
        params.keyUsage = keyUsage;
        params.profileId = 21;
        params.pretermChange = preterm;
        TLyX509Req request;
        EXPECT_EQ(makeX509Req(key, params, request), kResultOk);
        return request;
    }

    testpki::TempDir dir;
};

// Encodes just the part of the request that a signature covers, leaving the signature itself out.
// That lets a signed and an unsigned request be compared directly. A failed encoding gives an
// empty vector.
std::vector<unsigned char> requestBody(const TLyX509Req& request) {
    unsigned char* buffer = nullptr;
    const int length = i2d_re_X509_REQ_tbs(request.handle(), &buffer);
    // With a null pointer passed in, OpenSSL allocates the output. This owner frees it on return,
    // after the bytes have been copied into the vector.
    pkicore::OsslBytes owned(buffer);
    return length > 0 ? std::vector<unsigned char>(buffer, buffer + length)
                      : std::vector<unsigned char>();
}

// Sends the key through its public key encoding and back, so the result has no private part and
// could not sign even if a maker tried. Gives null when the encoding fails.
pkicore::EvpPkeyPtr publicHalf(EVP_PKEY* key) {
    unsigned char* buffer = nullptr;
    const int length = i2d_PUBKEY(key, &buffer);
    pkicore::OsslBytes owned(buffer);
    // d2i_PUBKEY advances the pointer it is given, so it gets its own cursor and buffer keeps the
    // start of the allocation.
    const unsigned char* cursor = buffer;
    return pkicore::EvpPkeyPtr(length > 0 ? d2i_PUBKEY(nullptr, &cursor, length) : nullptr);
}

// A token's key is known here only by its public half: the request is laid out without signing,
// and once signed it is the request the key pair itself would have made.
TEST_F(RequestTest, UnsignedRequestNeedsOnlyThePublicKeyAndSignsToTheSameRequest) {
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    pkicore::EvpPkeyPtr publicKey = publicHalf(key.get());
    ASSERT_TRUE(key && publicKey);
    const TLyX509Req signedByMaker = makeRequest(key.get(), true);
    TLyXReqParams params;
    params.subject = {{"CN", "Олена Коваль"}, {"O", "Test & <Co>"}, {"serialNumber", "UA-7"}};
    params.keyUsage = KU_DIGITAL_SIGNATURE;
    params.profileId = 21;
    params.pretermChange = true;

    TLyX509Req unsignedRequest;
    ASSERT_EQ(makeUnsignedX509Req(publicKey.get(), params, unsignedRequest), kResultOk);
    // The fields can be read before there is a signature, but the self-check must fail until the
    // request is signed.
    EXPECT_FALSE(unsignedRequest.verifySelf());
    EXPECT_EQ(unsignedRequest.ownerName(), "Олена Коваль");
    EXPECT_EQ(unsignedRequest.scanProfileID(), 21);
    EXPECT_TRUE(unsignedRequest.isPretermChanged());
    EXPECT_EQ(unsignedRequest.getKeyIDStr(), signedByMaker.getKeyIDStr());
    // Equal bodies mean that both makers lay out subject, key and attributes identically, down to
    // their order. A signature made over one would fit the other.
    EXPECT_EQ(requestBody(unsignedRequest), requestBody(signedByMaker));

    // Stands in for the token: the full key signs only after the layout is finished. X509_REQ_sign
    // returns the signature length, so success is any value above 0.
    ASSERT_GT(X509_REQ_sign(unsignedRequest.handle(), key.get(), EVP_sha256()), 0);
    EXPECT_TRUE(unsignedRequest.verifySelf());
    // Signing must not have altered the part that it covers.
    EXPECT_EQ(requestBody(unsignedRequest), requestBody(signedByMaker));
}

TEST_F(RequestTest, RequestMakersRefuseAMissingKeyOrAnUnknownSubjectField) {
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    TLyXReqParams params;
    params.subject = {{"CN", "Holder"}};
    TLyXReqParams unknownField;
    unknownField.subject = {{"noSuchField", "x"}};
    // Both makers have the same signature, so the list deduces one function pointer type and the
    // loop holds them to the same refusals.
    for (auto make : {makeX509Req, makeUnsignedX509Req}) {
        TLyX509Req request;
        EXPECT_EQ(make(nullptr, params, request), kLyXBadParameter);
        EXPECT_EQ(make(key.get(), unknownField, request), kLyXBadParameter);
        // Checked after two failed calls on the same object: neither may leave a half-built
        // request behind.
        EXPECT_TRUE(request.empty());
    }
}

TEST_F(RequestTest, MadeRequestVerifiesWithOpensslAndCarriesItsAttributes) {
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    ASSERT_TRUE(key);
    TLyX509Req request = makeRequest(key.get(), true);
    EXPECT_TRUE(request.verifySelf());
    EXPECT_EQ(request.ownerName(), "Олена Коваль");
    EXPECT_EQ(request.scanProfileID(), 21);
    EXPECT_TRUE(request.isPretermChanged());
    // The mask keeps only these two bits, so the check demands signature without key agreement and
    // leaves other kinds open.
    EXPECT_EQ(request.kindFlags() & (lyxKindSignature | lyxKindKeyAgreement), lyxKindSignature);
    // The identifier is text: 20 bytes at two hex digits each give 40 characters.
    EXPECT_EQ(request.getKeyIDStr().size(), 40u);

    std::vector<unsigned char> der = request.der();
    std::string path = dir.file("r.der");
    testpki::writeFile(path, std::string(der.begin(), der.end()));
    std::string output;
    // An outside reader has to accept the encoding. The command's output is kept so that a failure
    // shows what openssl objected to.
    ASSERT_EQ(runOpenssl("req -inform DER -in " + path + " -verify -noout -text", &output), 0)
        << output;
    EXPECT_NE(output.find("Digital Signature"), std::string::npos) << output;
    // openssl prints an OID that it has no name for in dotted form, so the attribute is looked for
    // by number.
    EXPECT_NE(output.find(LYX_OID_ARC ".3.1"), std::string::npos) << output;

    // The same key with the opposite usage and no early change shows that both values follow the
    // parameters and are not constant.
    TLyX509Req agreement = makeRequest(key.get(), false, KU_KEY_AGREEMENT);
    EXPECT_FALSE(agreement.isPretermChanged());
    EXPECT_EQ(agreement.kindFlags() & (lyxKindSignature | lyxKindKeyAgreement),
              lyxKindKeyAgreement);
    // The leading space belongs to the expected text.
    EXPECT_EQ(agreement.getKindDescirption(false), " связи");
}

TEST_F(RequestTest, RequestMadeByOpensslIsRead) {
    std::string key = dir.file("k.pem"), der = dir.file("r.der");
    ASSERT_EQ(
        runOpenssl("req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + key +
                   " -subj /CN=FromOpenssl -addext keyUsage=keyAgreement -outform DER -out " + der),
        0);
    std::string bytes = testpki::readFile(der);
    TLyX509Req request;
    ASSERT_EQ(request.fromDER(bytes.data(), bytes.size()), kResultOk);
    EXPECT_EQ(request.ownerName(), "FromOpenssl");
    EXPECT_TRUE(request.verifySelf());
    // Compared without a mask, unlike the requests made here: key agreement must be the only flag
    // set.
    EXPECT_EQ(request.kindFlags(), lyxKindKeyAgreement);
    // openssl was given no profile, and -1 reports its absence.
    EXPECT_EQ(request.scanProfileID(), -1);
    // One byte short, the outer length promises more than the input holds, so decoding must fail
    // even though all the fields before the end are intact.
    EXPECT_EQ(request.fromDER(bytes.data(), bytes.size() - 1), kLyXBadDer);
}

TEST_F(RequestTest, SignedRequestIsVerifiedByOpensslCms) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    testpki::Issued current = testpki::makeCert({.commonName = "Holder"}, &ca);
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair();
    // Two keys are in play: newKey signs the inner request, while the current certificate's key
    // signs the CMS around it.
    TLyX509Req request = makeRequest(newKey.get());

    TLyXSignedReq signedRequest;
    ASSERT_EQ(makeSignedReq(request, current.key.get(), current.lyx(), signedRequest), kResultOk);
    EXPECT_EQ(signedRequest.verifySignature(), kResultOk);

    std::vector<unsigned char> der = signedRequest.der();
    std::string rq7 = dir.file("req.rq7"), caPem = dir.file("ca.pem"),
                inner = dir.file("inner.der");
    testpki::writeFile(rq7, std::string(der.begin(), der.end()));
    testpki::writePem(caPem, ca.cert.get());
    std::string output;
    // Only the CA is given to openssl, so the signer's certificate has to come out of the CMS
    // itself. The binary option keeps openssl from treating the content as text and changing its
    // line ends.
    ASSERT_EQ(runOpenssl("cms -verify -binary -inform DER -in " + rq7 + " -CAfile " + caPem +
                             " -out " + inner,
                         &output),
              0)
        << output;
    std::vector<unsigned char> innerDer = request.der();
    // The wrapped content must be the request's DER byte for byte, or the inner signature checked
    // next would no longer match.
    EXPECT_EQ(testpki::readFile(inner), std::string(innerDer.begin(), innerDer.end()));
    ASSERT_EQ(runOpenssl("req -inform DER -in " + inner + " -verify -noout", &output), 0) << output;
}

TEST_F(RequestTest, ConfirmationModeFollowsTheSigner) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    testpki::Issued start = testpki::makeCert(
        {.commonName = "Start", .extendedKeyUsage = {LYX_OID_ROLE_ARC ".0"}}, &ca);
    testpki::Issued current = testpki::makeCert({.commonName = "Holder"}, &ca);
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair();

    struct ModeCase {
        const char* name;
        const testpki::Issued* signer;
        bool preterm;
        TLyXConfirmedMode mode;
    };
    // The two cases differ in both signer and early-change flag. The mode follows from the start
    // role in the first certificate and its absence in the second.
    const ModeCase cases[] = {
        {"start certificate", &start, false, lyxConfirmedStart},
        {"current key, early change", &current, true, lyxConfirmedSelf},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TLyXSignedReq made;
        ASSERT_EQ(makeSignedReq(makeRequest(newKey.get(), entry.preterm), entry.signer->key.get(),
                                entry.signer->lyx(), made),
                  kResultOk);
        // All checks below run on the decoded copy, so the mode has to be recoverable from the
        // bytes alone.
        std::vector<unsigned char> der = made.der();
        TLyXSignedReq decoded;
        ASSERT_EQ(decoded.fromDER(der.data(), der.size()), kResultOk);
        EXPECT_EQ(decoded.getClass(), lyxClassSignedRequest);
        EXPECT_EQ(decoded.getConfirmedMode(), entry.mode);
        EXPECT_EQ(decoded.confirmedByStart(), entry.mode == lyxConfirmedStart);
        EXPECT_EQ(decoded.confirmedBySelf(), entry.mode == lyxConfirmedSelf);
        EXPECT_EQ(decoded.isPretermChanged(), entry.preterm);
        // Just the signer's certificate travels along. Its CA is not included although it issued
        // that certificate.
        EXPECT_EQ(decoded.numCert(), 1);
        ASSERT_NE(decoded.lastIssuer(), nullptr);
        EXPECT_TRUE(decoded.lastIssuer()->sameAs(entry.signer->lyx()));
        EXPECT_EQ(decoded.ownerName(), "Олена Коваль");
        EXPECT_EQ(decoded.getKeyIDStr(), made.request().getKeyIDStr());
        ASSERT_EQ(decoded.signerCount(), 1);
        EXPECT_TRUE(decoded.isSigned());
    }
    // A wrong confirming key is refused before anything is signed.
    TLyXSignedReq refused;
    // The CA's key does not belong to the current certificate, and the maker has to notice the
    // mismatch itself.
    EXPECT_EQ(makeSignedReq(makeRequest(newKey.get()), ca.key.get(), current.lyx(), refused),
              kLyXBadParameter);
}

// The verified mode accepts a confirmation only from a certificate of the CA of its kind, valid
// now, of the request's own holder, under signatures that verify.
TEST_F(RequestTest, VerifiedConfirmationChecksSignaturesPathValidityAndHolder) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    testpki::Issued startCa = testpki::makeCert({.commonName = "Start CA", .ca = true});
    // Same name as the CA: only its key tells it apart.
    testpki::Issued otherCa = testpki::makeCert({.commonName = "CA", .ca = true});
    testpki::Issued current = testpki::makeCert({.commonName = "Holder"}, &ca);
    // Carries the same common name as the ordinary certificate, so in the cases below only the
    // issuer and the role make a difference, not the holder.
    testpki::Issued start = testpki::makeCert(
        {.commonName = "Holder", .extendedKeyUsage = {LYX_OID_ROLE_ARC ".0"}}, &startCa);
    testpki::Issued foreign = testpki::makeCert({.commonName = "Holder"}, &otherCa);
    // Valid from two days ago until one minute ago, so it is properly issued by the right CA and
    // fails on time alone.
    testpki::Issued expired =
        testpki::makeCert({.commonName = "Holder", .notBefore = -2 * 86400, .notAfter = -60}, &ca);
    // The trust structures store pointers, so these certificates are named locals that live until
    // the end of the test.
    const TLyX509 caCert = ca.lyx(), startCaCert = startCa.lyx();
    // caOnly puts the ordinary CA in the start CA's place, which breaks the path of a start
    // certificate. noStartCa leaves that place empty, which is reported as a missing certificate
    // and not as a broken path.
    const TLyXConfirmationTrust trust{&caCert, &startCaCert}, caOnly{&caCert, &caCert},
        noStartCa{&caCert, nullptr};
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair();

    // The rows below are filled by position, so the field order here must match them.
    struct ConfirmationCase {
        const char* name;
        const testpki::Issued* signer;
        const char* holder;  // the request's common name
        bool tampered;       // a byte of the CMS signature flipped
        TLyXConfirmationTrust trust;
        TResult code;
        TResult cause;
        TLyXConfirmedMode mode;
    };
    // The first two rows are the accepted baselines and each later row spoils one condition. The
    // code names the check that failed, and the cause adds the certificate's own verdict where
    // there is one: the expired row gives kLyXConfirmerNotValid with kLyXExpired, while a holder
    // mismatch leaves the cause at kResultOk. Any failure gives lyxConfirmedNone.
    const ConfirmationCase cases[] = {
        {"self-confirmed", &current, "Holder", false, trust, kResultOk, kResultOk,
         lyxConfirmedSelf},
        {"start-confirmed", &start, "Holder", false, trust, kResultOk, kResultOk,
         lyxConfirmedStart},
        {"start certificate judged against the CA", &start, "Holder", false, caOnly,
         kLyXConfirmerUntrusted, kLyXChainBroken, lyxConfirmedNone},
        {"other CA of the same name", &foreign, "Holder", false, trust, kLyXConfirmerUntrusted,
         kLyXChainBroken, lyxConfirmedNone},
        {"other holder", &current, "Someone Else", false, trust, kLyXHolderMismatch, kResultOk,
         lyxConfirmedNone},
        {"expired confirming certificate", &expired, "Holder", false, trust, kLyXConfirmerNotValid,
         kLyXExpired, lyxConfirmedNone},
        {"broken signature", &current, "Holder", true, trust, kLyXBadSignature, kResultOk,
         lyxConfirmedNone},
        {"no start CA given", &start, "Holder", false, noStartCa, kLyXCertNotFound, kResultOk,
         lyxConfirmedNone},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TLyXReqParams params;
        params.subject = {{"CN", entry.holder}};
        TLyX509Req request;
        ASSERT_EQ(makeX509Req(newKey.get(), params, request), kResultOk);
        TLyXSignedReq made;
        // Making succeeds even with the expired or foreign certificate: trust and validity are
        // judged when the confirmation is read, not when it is made.
        ASSERT_EQ(makeSignedReq(request, entry.signer->key.get(), entry.signer->lyx(), made),
                  kResultOk);
        std::vector<unsigned char> der = made.der();
        // The fifth byte from the end lies inside the signature value. Flipping one bit keeps all
        // lengths right, so the message still decodes and only verification can fail.
        if (entry.tampered)
            der[der.size() - 5] ^= 0x01;
        TLyXSignedReq decoded;
        ASSERT_EQ(decoded.fromDER(der.data(), der.size()), kResultOk);
        const TLyXConfirmation confirmation = decoded.getConfirmedMode(entry.trust);
        EXPECT_EQ(confirmation.code, entry.code);
        EXPECT_EQ(confirmation.cause, entry.cause);
        EXPECT_EQ(confirmation.mode, entry.mode);
    }
}

// A signed request without certificates gets them from the container's source.
TEST_F(RequestTest, CertificatesComeFromTheSourceWhenTheRequestCarriesNone) {
    testpki::Issued current = testpki::makeCert({.commonName = "Holder"});
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair();
    std::vector<unsigned char> inner = makeRequest(newKey.get()).der();
    // The memory BIO reads inner in place without copying, so that vector must stay alive and
    // unchanged until the CMS is made.
    pkicore::BioPtr content(BIO_new_mem_buf(inner.data(), static_cast<int>(inner.size())));
    // CMS_BINARY keeps the DER from being converted as text, and CMS_NOCERTS leaves the signer's
    // certificate out. Without a detached flag the request itself is still embedded.
    pkicore::CmsPtr cms(CMS_sign(current.cert.get(), current.key.get(), nullptr, content.get(),
                                 CMS_BINARY | CMS_NOCERTS));
    ASSERT_TRUE(cms);
    unsigned char* der = nullptr;
    int length = i2d_CMS_ContentInfo(cms.get(), &der);
    pkicore::OsslBytes owned(der);

    TLyXSignedReq request;
    ASSERT_EQ(request.fromDER(der, static_cast<std::size_t>(length)), kResultOk);
    EXPECT_EQ(request.numCert(), 0);
    EXPECT_EQ(request.lastIssuer(), nullptr);
    EXPECT_EQ(request.getConfirmedMode(), lyxConfirmedNone);
    // The signature is sound but there is nothing to check it with, and this has its own code,
    // separate from a bad signature.
    EXPECT_EQ(request.verifySignature(), kLyXSignerNotFound);

    struct Source {
        const testpki::Issued* certificate;
        int calls = 0;
    } source{&current};
    // A lambda without captures converts to a plain function pointer, so its state has to arrive
    // through the context argument.
    auto fromContainer = [](void* context, TLyX509List& certificates) {
        auto* from = static_cast<Source*>(context);
        ++from->calls;
        certificates.add(std::make_unique<TLyX509>(from->certificate->cert.get()));
        return true;
    };
    // The first call fills the list. The second also succeeds but must not ask the source again,
    // which the count of 1 confirms.
    EXPECT_TRUE(request.initCertList(fromContainer, &source));
    EXPECT_TRUE(request.initCertList(fromContainer, &source));
    EXPECT_EQ(source.calls, 1);
    ASSERT_NE(request.lastIssuer(), nullptr);
    // The same object now yields a mode and verifies, so the earlier answers were not kept from
    // before the certificate arrived.
    EXPECT_EQ(request.getConfirmedMode(), lyxConfirmedSelf);
    EXPECT_EQ(request.verifySignature(), kResultOk);
}

TEST_F(RequestTest, BadSignedRequestInputIsRefused) {
    testpki::Issued current = testpki::makeCert({});
    pkicore::EvpPkeyPtr newKey = makeLyXKeyPair();
    TLyXSignedReq made;
    ASSERT_EQ(makeSignedReq(makeRequest(newKey.get()), current.key.get(), current.lyx(), made),
              kResultOk);
    std::vector<unsigned char> der = made.der();
    std::vector<unsigned char> certificate = current.lyx().der();
    // Four ways to fail: a cut message, a well-formed SEQUENCE holding the INTEGER 1, valid DER of
    // another type, and no bytes at all. The middle two show that correct DER is not enough.
    const std::vector<unsigned char> cases[] = {
        {der.begin(), der.begin() + static_cast<long>(der.size() / 3)},
        {0x30, 0x03, 0x02, 0x01, 0x01},
        certificate,
        {},
    };
    for (const auto& bytes : cases) {
        TLyXSignedReq decoded;
        EXPECT_EQ(decoded.fromDER(bytes.data(), bytes.size()), kLyXBadDer);
        EXPECT_TRUE(decoded.empty());
        EXPECT_EQ(decoded.getConfirmedMode(), lyxConfirmedNone);
    }
    // The signature value ends the DER: a flipped byte there still decodes but no longer verifies.
    std::vector<unsigned char> tampered = der;
    tampered[tampered.size() - 5] ^= 0x01;
    TLyXSignedReq decoded;
    ASSERT_EQ(decoded.fromDER(tampered.data(), tampered.size()), kResultOk);
    EXPECT_EQ(decoded.verifySignature(), kLyXBadSignature);
}

}  // namespace

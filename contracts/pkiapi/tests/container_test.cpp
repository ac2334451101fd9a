// File containers: loading, queries, key change inside an update bracket, certificates back,
// and what the openssl command line makes of our files.
#include "containerfixture.h"
#include "contextstate.h"

#include <pkicore/certchain.h>
#include <pkicore/requestattributes.h>

#include <cstring>
#include <vector>

namespace {

using testcontainer::object;

// The tests drive one or more TLyX509Csp objects over container files made by the fixture, and
// check both the object's state and the file's bytes. Loading the path into a fresh object is how
// they see what was really stored. The two request members carry the output of changeKeys to the
// test body.
class FileContainerTest : public ContainerFixture {
  protected:
    // Makes new keys of the mask inside a bracket with a new password; the bracket stays open.
    void changeKeys(TLyX509Csp& csp, std::uint32_t mask, const char* newPassword) {
        // A failed ASSERT here leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. They must then close the bracket themselves, with endUpdate to
        // store the change or cancelUpdate to drop it.
        ASSERT_EQ(csp.beginUpdate(), 0u);
        ASSERT_EQ(csp.changePassword(kPassword, newPassword), 0u);
        std::vector<unsigned char> sign(0x4000), ka(0x4000);
        // The lengths go in as the buffers' capacity and come back as the number of bytes written.
        unsigned signLength = 0x4000, kaLength = 0x4000;
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(mask, sign.data(), &signLength, ka.data(), &kaLength),
                  0u);
        // Only the written part is kept; the rest of the 0x4000 bytes is zero filling that would
        // spoil later comparisons and parsing.
        signRequest_.assign(sign.begin(), sign.begin() + signLength);
        kaRequest_.assign(ka.begin(), ka.begin() + kaLength);
    }

    // The result holds the certificate's DER bytes, not text. An empty string means nothing was
    // issued, so test for it before use.
    std::string issueWithOpenssl(const std::vector<unsigned char>& bareRequest) {
        return testcontainer::issueWithOpenssl(dir_, ca_, bareRequest);
    }

    // GoogleTest builds a new fixture object for each test, so both start empty and hold the
    // requests of the latest changeKeys call.
    std::vector<unsigned char> signRequest_, kaRequest_;
};

TEST_F(FileContainerTest, LoadsWithTheRightPasswordAndRefusesAWrongOneUntouched) {
    const std::string path = makeContainer("a", 200);
    const std::string before = testpki::readFile(path);

    // A refused password must leave no half-loaded container behind: the object stays empty and
    // the file keeps its bytes.
    TLyX509Csp wrong;
    EXPECT_EQ(wrong.load(path, "не тот пароль"), kLyXWrongPassword);
    EXPECT_TRUE(wrong.empty());
    EXPECT_EQ(testpki::readFile(path), before);

    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    EXPECT_FALSE(csp.empty());
    ASSERT_NE(csp.getSelfCrt(), nullptr);
    EXPECT_EQ(csp.commonName(), "Holder a");
    EXPECT_TRUE(csp.container()->isFile());
    EXPECT_EQ(csp.container()->fileName(), path);
    // No key change has been made yet, so there is no pending request. Asking for one gives a code
    // of its own rather than success with length 0.
    EXPECT_EQ(csp.getSelfReq(), nullptr);
    EXPECT_EQ(csp.reqCount(), 0);
    unsigned length = 0;
    EXPECT_EQ(csp.LyX_GetX509Object(nullptr, &length, kLyXObjSignRequest), kLyXObjectAbsent);
    // findCert looks a certificate up by its key identifier, so the CA's raw identifier bytes are
    // wrapped in an octet string. A hit shows that the container carries its issuer too.
    TCASN1OctetString caId(ca_.lyx().getKeyID().data(), ca_.lyx().getKeyID().size());
    EXPECT_NE(csp.container()->findCert(caId), nullptr);
}

TEST_F(FileContainerTest, BadFilesGiveCodesAndStayAsTheyAre) {
    const std::string good = testpki::readFile(makeContainer("good", 200));
    struct Case {
        const char* name;
        std::string content;
        TResult expected;
    };
    // The truncated case is the first half of a real container, so it begins correctly and breaks
    // off later; the other two are wrong from the start. The three must be told apart from a wrong
    // password.
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2), kLyXNotContainer},
        {"foreign", "-----BEGIN CERTIFICATE-----\nnot a container\n", kLyXNotContainer},
        {"empty", "", kLyXNotContainer},
    };
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(std::string(c.name) + ".pfx");
        testpki::writeFile(path, c.content);
        TLyX509Csp csp;
        EXPECT_EQ(csp.load(path, kPassword), c.expected);
        EXPECT_TRUE(csp.empty());
        EXPECT_EQ(testpki::readFile(path), c.content);
    }
    // A path that cannot be read gives the file code, while readable bytes that are no container
    // give kLyXNotContainer.
    TLyX509Csp csp;
    EXPECT_EQ(csp.load(dir_.file("missing.pfx"), kPassword), kLyXFileRead);
}

TEST_F(FileContainerTest, KeyChangeDueStateFollowsTheCertificate) {
    struct Case {
        const char* name;
        long daysLeft;
        bool start;
        TResult expected;
        std::uint32_t mask;
    };
    // The check below uses a window of 14 days: 200 days left is outside it, 5 is inside, and -1
    // means the certificate has already ended. A start certificate is due whatever time it has
    // left, hence the last row with 200 days.
    const std::vector<Case> cases = {
        {"notdue", 200, false, kLyXNotDue, 0},
        {"due", 5, false, kLyXDueSelfConfirmed, 0x38000},
        {"expired", -1, false, kLyXExpired, 0x38000},
        {"start", 200, true, kLyXDueStartConfirmed, 0x38000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(makeContainer(c.name, c.daysLeft, c.start), kPassword), 0u);
        // A fresh structure for each case keeps values of the previous one from satisfying the
        // checks.
        TLyNDefKeysChkInfo info;
        EXPECT_EQ(csp.LyX_NeedChangeDefaultKeys(14, &info), c.expected);
        EXPECT_EQ(info.changeMask, c.mask);
        EXPECT_EQ(info.startCertificate, c.start);
    }
}

TEST_F(FileContainerTest, KeyChangeDueStateIsJudgedAtTheGivenTime) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(makeContainer("later", 200, false), kPassword), 0u);
    // The certificate has 200 days left. Judged 190 days ahead it has about 10, which is inside
    // the 14-day window, and 201 days ahead it is past its end.
    const std::time_t now = std::time(nullptr);
    struct Case {
        long daysAhead;
        TResult expected;
    };
    for (const Case c :
         {Case{0, kLyXNotDue}, Case{190, kLyXDueSelfConfirmed}, Case{201, kLyXExpired}}) {
        SCOPED_TRACE(c.daysAhead);
        const std::time_t at = now + c.daysAhead * 86400;
        TLyNDefKeysChkInfo info;
        EXPECT_EQ(csp.LyX_NeedChangeDefaultKeys(14, &info, at), c.expected);
        // The context function is given no window of its own, yet must reach the same verdict for
        // the same moment.
        EXPECT_EQ(LyX_NeedChangeCtxKeysAt(&csp, true, at), c.expected);
    }
}

TEST_F(FileContainerTest, KeyChangeMadeAtAGivenTimeIsJudgedAndSignedThen) {
    const std::string path = makeContainer("pinned", 200);
    struct Case {
        const char* name;
        long daysBeforeEnd;
        bool early;
    };
    // Now the keys are not due; which of these the change is follows the given time alone.
    const Case cases[] = {{"before the window", 100, true}, {"inside the window", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(path, kPassword), 0u);
        // Counting back from the certificate's own end, not from the clock, fixes the days left at
        // exactly 100 or 5. With a 14-day window the first is an early change and the second is
        // not.
        const std::time_t at = csp.getSelfCrt()->getNotAfter_time(true) - c.daysBeforeEnd * 86400;
        ASSERT_EQ(csp.beginUpdate(), 0u);
        std::vector<unsigned char> sign(0x4000), ka(0x4000);
        unsigned signLength = 0x4000, kaLength = 0x4000;
        // Mask 0 does not mean no keys: both requests are made, as the signing times of both show
        // below. The password is not changed in this bracket, so the next case can load the same
        // path with kPassword.
        ASSERT_EQ(
            csp.LyX_ChangeDefaultKeysEx(0, sign.data(), &signLength, ka.data(), &kaLength, at), 0u);
        // The buffers are cut to the written lengths before parsing, so that no zero filling
        // follows the requests.
        sign.resize(signLength);
        ka.resize(kaLength);
        EXPECT_EQ(testcontainer::signingTime(sign), at);
        EXPECT_EQ(testcontainer::signingTime(ka), at);
        ASSERT_NE(csp.getSelfReq(), nullptr);
        EXPECT_EQ(csp.getSelfReq()->isPretermChanged(), c.early);
        ASSERT_EQ(csp.endUpdate(true), 0u);
    }
}

TEST_F(FileContainerTest, KeyChangeEndToEndInsideAnUpdateBracket) {
    const std::string path = makeContainer("change", 5);
    const std::string before = testpki::readFile(path);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    // Taken before the change, to show later that the old key is not listed among the requests.
    const std::string oldKeyId = csp.getSelfCrt()->getKeyIDStr();
    ASSERT_NO_FATAL_FAILURE(changeKeys(csp, 0x38000, "новый-пароль-2"));
    ASSERT_FALSE(signRequest_.empty());
    ASSERT_FALSE(kaRequest_.empty());
    EXPECT_EQ(testpki::readFile(path), before) << "nothing reaches the file before endUpdate";
    // Closing the bracket writes new keys and new password together. From here the old password no
    // longer opens the file.
    ASSERT_EQ(csp.endUpdate(false), 0u);
    EXPECT_NE(testpki::readFile(path), before);

    TLyX509Csp reloaded;
    // The same object is used again after the refusal, so a failed load must not prevent a later
    // good one.
    EXPECT_EQ(reloaded.load(path, kPassword), kLyXWrongPassword);
    ASSERT_EQ(reloaded.load(path, "новый-пароль-2"), 0u);
    ASSERT_EQ(reloaded.reqCount(), 2);
    // The container must keep the very bytes handed out in the buffers, since those are what the
    // caller sends for certification.
    EXPECT_EQ(object(reloaded, kLyXObjSignRequest), signRequest_);
    EXPECT_EQ(object(reloaded, kLyXObjKaRequest), kaRequest_);
    TCStringList ids;
    ASSERT_EQ(reloaded.getReqsIDList(ids), 2);
    // The first identifier belongs to the signature request; the checks after the certificate
    // arrives rely on that order. A key without a pending request has class -1.
    EXPECT_EQ(reloaded.container()->getRequestClass(ids[0]), lyxClassSignedRequest);
    EXPECT_EQ(reloaded.container()->getRequestClass(oldKeyId), -1);
    ASSERT_NE(reloaded.getSelfReq(), nullptr);
    EXPECT_TRUE(reloaded.getSelfReq()->confirmedBySelf());
    EXPECT_FALSE(reloaded.getSelfReq()->isPretermChanged()) << "the keys were due";
    EXPECT_EQ(ctx_RequestsList(reloaded.container()).count(), 2);

    // The signed requests pass openssl's CMS and PKCS#10 checks.
    testcontainer::expectOpensslAccepts(dir_, signRequest_,
                                        object(reloaded, kLyXObjSignRequestBare));

    // A certificate issued by the openssl command line for our request replaces the old key.
    std::string issued = issueWithOpenssl(object(reloaded, kLyXObjSignRequestBare));
    ASSERT_FALSE(issued.empty());
    // The certificate is matched to the pending request for its key. That request is then used up,
    // so the count falls from 2 to 1, and its key becomes the holder's current one.
    ASSERT_EQ(reloaded.putStorageCertificate(issued.data(), static_cast<unsigned>(issued.size())),
              0u);
    EXPECT_EQ(reloaded.reqCount(), 1);
    ASSERT_NE(reloaded.getSelfCrt(), nullptr);
    EXPECT_EQ(reloaded.getSelfCrt()->getKeyIDStr(), ids[0]);
    TLyX509 issuedCert;
    ASSERT_EQ(issuedCert.fromDER(issued.data(), issued.size()), 0u);

    // No bracket was open when the certificate was put in, so it must already be in the file. A
    // third object proves this without sharing any memory with the second.
    TLyX509Csp third;
    ASSERT_EQ(third.load(path, "новый-пароль-2"), 0u);
    EXPECT_EQ(third.getSelfCrt()->getKeyIDStr(), ids[0]);
    EXPECT_EQ(third.reqCount(), 1);
    TLyXSign sign;
    // sizeof counts the closing zero, so 12 bytes are signed. Verifying only 11 of them must fail,
    // which shows that the length is covered by the signature.
    const char data[] = "login block";
    ASSERT_EQ(third.signData(data, sizeof data, sign), 0u);
    EXPECT_EQ(third.verifyData(data, sizeof data, sign, issuedCert), 0u);
    EXPECT_NE(third.verifyData(data, sizeof data - 1, sign, issuedCert), 0u);
}

TEST_F(FileContainerTest, EarlyChangeIsMarkedAndSignatureOnlyMaskMakesOneRequest) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(makeContainer("early", 200), kPassword), 0u);
    // The details structure is optional: null is accepted when only the code is wanted.
    ASSERT_EQ(csp.LyX_NeedChangeDefaultKeys(14, nullptr), kLyXNotDue);
    std::vector<unsigned char> sign(0x4000), ka(0x4000);
    unsigned signLength = 0x4000, kaLength = 0x4000;
    // 0x28000 is 0x38000 without the bit 0x10000. With that bit clear no key-agreement request is
    // made, and its length comes back as 0 instead of keeping the capacity passed in.
    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0x28000, sign.data(), &signLength, ka.data(), &kaLength),
              0u);
    EXPECT_GT(signLength, 0u);
    EXPECT_EQ(kaLength, 0u);
    ASSERT_EQ(csp.reqCount(), 1);
    EXPECT_TRUE(csp.getSelfReq()->isPretermChanged());
    unsigned length = 0;
    EXPECT_EQ(csp.LyX_GetX509Object(nullptr, &length, kLyXObjKaRequest), kLyXObjectAbsent);
    // A null buffer asks for the size only. The caller then allocates that many bytes and calls
    // again.
    EXPECT_EQ(csp.LyX_GetX509Object(nullptr, &length, kLyXObjSignRequest), 0u);
    EXPECT_EQ(length, signLength);
    // One byte short is the nearest wrong size, so this catches a bounds check that is off by one.
    std::vector<unsigned char> small(length - 1);
    unsigned smallLength = length - 1;
    EXPECT_EQ(csp.LyX_GetX509Object(small.data(), &smallLength, kLyXObjSignRequest),
              kLyXBufferTooSmall);
}

TEST_F(FileContainerTest, StartContainerRequestsAreStartConfirmed) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(makeContainer("start", 30, true, false), kPassword), 0u);
    // With null buffers the requests are not handed out, but they are still made and kept in the
    // container.
    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    ASSERT_EQ(csp.reqCount(), 2);
    EXPECT_TRUE(csp.getReqAt(0)->confirmedByStart());
    EXPECT_TRUE(csp.getReqAt(1)->confirmedByStart());
}

TEST_F(FileContainerTest, CancelLeavesTheContainerByteIdentical) {
    const std::string path = makeContainer("cancel", 5);
    const std::string before = testpki::readFile(path);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    ASSERT_NO_FATAL_FAILURE(changeKeys(csp, 0x38000, "другой-пароль-3"));
    ASSERT_EQ(csp.reqCount(), 2);
    // Cancelling has to undo the object in memory as well as spare the file: the two new requests
    // disappear. It also closes the bracket, so a second cancel is refused.
    ASSERT_EQ(csp.container()->cancelUpdate(), 0u);
    EXPECT_EQ(csp.reqCount(), 0);
    EXPECT_EQ(testpki::readFile(path), before);
    EXPECT_EQ(csp.container()->cancelUpdate(), kLyXNotInUpdate);
    // The password went back too: a later change writes with the old one.
    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    // Had the cancelled password stayed in memory, the change above would have written the file
    // with it and this load would fail.
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path, kPassword), 0u);
    EXPECT_EQ(reloaded.reqCount(), 2);
}

TEST_F(FileContainerTest, ForeignCertificatesAndChainsAreHandled) {
    const std::string path = makeContainer("chain", 5);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    // Read after the key change, which outside a bracket has already written the file. An earlier
    // copy would differ for that reason alone.
    const std::string before = testpki::readFile(path);

    // The stranger comes from the same CA, so it is refused for having no request with its key and
    // not because of its issuer.
    testpki::CertSpec strangerSpec;
    strangerSpec.commonName = "Stranger";
    testpki::Issued stranger = testpki::makeCert(strangerSpec, &ca_);
    std::vector<unsigned char> der = stranger.lyx().der();
    EXPECT_EQ(csp.putStorageCertificate(der.data(), static_cast<unsigned>(der.size())),
              kLyXNoMatchingRequest);
    EXPECT_EQ(csp.putStorageCertificate("junk", 4), kLyXBadDer);
    EXPECT_EQ(testpki::readFile(path), before);

    // A chain with the CA and a certificate for the key-agreement request.
    TLyX509Req kaRequest;
    std::vector<unsigned char> bare = object(csp, kLyXObjKaRequestBare);
    ASSERT_EQ(kaRequest.fromDER(bare.data(), bare.size()), 0u);
    pkicore::X509Ptr issued(X509_new());
    // The version field counts from zero: 2 means X.509 v3, which is needed for the extensions
    // added below.
    X509_set_version(issued.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(issued.get()), 77);
    X509_set_subject_name(issued.get(), X509_REQ_get_subject_name(kaRequest.handle()));
    X509_set_issuer_name(issued.get(), X509_get_subject_name(ca_.cert.get()));
    X509_gmtime_adj(X509_getm_notBefore(issued.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(issued.get()), 86400);
    // The request's own public key ties the certificate to it. It has to be set before the key
    // identifier extension, whose "hash" value is computed from the key.
    X509_set_pubkey(issued.get(), X509_REQ_get0_pubkey(kaRequest.handle()));
    testpki::addExtension(issued.get(), ca_.cert.get(), NID_subject_key_identifier, "hash");
    testpki::addExtension(issued.get(), ca_.cert.get(), NID_key_usage, "keyAgreement");
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's size, so success is a positive number, not 0.
    ASSERT_GT(X509_sign(issued.get(), ca_.key.get(), EVP_sha256()), 0);
    TCXCertsChain chain;
    chain.addCopy(TLyX509(issued.get()));
    chain.addCopy(ca_.lyx());
    // Only the key-agreement request is answered by this chain, so the signature request stays
    // pending and the count goes from 2 to 1.
    ASSERT_EQ(csp.saveCrtChain(chain, false), 0u);
    EXPECT_EQ(csp.reqCount(), 1);
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path, kPassword), 0u);
    EXPECT_EQ(reloaded.reqCount(), 1);
    TCASN1OctetString kaId(kaRequest.getKeyID().data(), kaRequest.getKeyID().size());
    EXPECT_NE(reloaded.container()->findCert(kaId), nullptr);
}

TEST_F(FileContainerTest, OpensslReadsOurContainersAndWeReadItsExports) {
    const std::string path = makeContainer("interop", 200);
    std::string output;
    EXPECT_EQ(testpki::runOpenssl("pkcs12 -info -noout -in " + path +
                                      " -passin pass:" + std::string("interop-pass"),
                                  &output),
              1)
        << "a wrong password must not open it";
    EXPECT_EQ(testpki::runOpenssl("pkcs12 -info -nokeys -in " + path + " -passin env:PKI_TEST_PASS",
                                  &output),
              1)
        << output;  // the variable is not set yet: empty password refused
    // The order matters: the run above needs the variable unset, and the commands from here on
    // inherit it. Passing it through the environment also keeps the password off the command line.
    setenv("PKI_TEST_PASS", kPassword, 1);
    EXPECT_EQ(testpki::runOpenssl("pkcs12 -info -nokeys -in " + path + " -passin env:PKI_TEST_PASS",
                                  &output),
              0)
        << output;
    EXPECT_NE(output.find("lyx-sign"), std::string::npos);

    testpki::CertSpec spec;
    spec.commonName = "Exported";
    testpki::Issued holder = testpki::makeCert(spec, &ca_);
    testpki::writePem(dir_.file("holder.pem"), holder.cert.get());
    testpki::writePemKey(dir_.file("holder.key"), holder.key.get());
    // The export below reads ca.pem through -certfile, so it must be on disk first.
    writeCaFiles();
    ASSERT_EQ(
        testpki::runOpenssl("pkcs12 -export -in " + dir_.file("holder.pem") + " -inkey " +
                                dir_.file("holder.key") + " -certfile " + dir_.file("ca.pem") +
                                " -out " + dir_.file("export.pfx") + " -passout env:PKI_TEST_PASS",
                            &output),
        0)
        << output;
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(dir_.file("export.pfx"), kPassword), 0u);
    ASSERT_NE(csp.getSelfCrt(), nullptr);
    EXPECT_EQ(csp.commonName(), "Exported");
    // Signing shows that the private key came over from the openssl export, not just the
    // certificate.
    TLyXSign sign;
    EXPECT_EQ(csp.signData("x", 1, sign), 0u);
}

TEST_F(FileContainerTest, ImageRoundTripWithAPassword) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(makeContainer("image", 200), kPassword), 0u);
    TCMemoryIOStream stream;
    // Four bytes in front put the image at offset 4. Together with the tail they show that an
    // image can sit inside a longer stream and is read from the current position.
    stream.write("head", 4);
    ASSERT_EQ(csp.container()->writeImage(stream, "image-pass"), 0u);
    const std::size_t end = stream.size();
    stream.write("tail", 4);

    TLyX509Csp wrong;
    stream.seek(4);
    EXPECT_EQ(wrong.container()->readImage(stream, "nope"), kLyXWrongPassword);
    EXPECT_TRUE(wrong.empty());

    TLyX509Csp copy;
    // The refused read may have moved the position, so the stream is set back to the start of the
    // image.
    stream.seek(4);
    ASSERT_EQ(copy.container()->readImage(stream, "image-pass"), 0u);
    // Reading must stop exactly where writing ended, leaving "tail" for whoever reads next.
    EXPECT_EQ(stream.position(), end);
    EXPECT_EQ(copy.commonName(), "Holder image");
    // A container read from an image belongs to no file, although the one it was copied from did.
    EXPECT_FALSE(copy.container()->isFile());

    TCMemoryIOStream unprotected;
    ASSERT_EQ(copy.container()->writeImage(unprotected, nullptr), 0u);
    unprotected.seek(0);
    TLyX509Csp again;
    EXPECT_EQ(again.container()->readImage(unprotected, nullptr), 0u);

    // These bytes are a DER SEQUENCE header announcing 0xFFFF, or 65535, bytes of content with
    // none following. The reader must refuse it instead of trusting the length.
    TCMemoryIOStream garbage("\x30\x82\xFF\xFF", 4);
    EXPECT_EQ(again.container()->readImage(garbage, nullptr), kLyXNotContainer);
    TLyX509Csp empty;
    EXPECT_EQ(empty.container()->writeImage(unprotected, nullptr), kLyXNoContainer);
}

TEST_F(FileContainerTest, ContainerCertificatesServeAsCertificateSource) {
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(makeContainer("source", 200), kPassword), 0u);
    TLyX509List certificates;
    // The getter returns a function, which is then called with the loaded object as its context
    // and fills the list.
    ASSERT_TRUE(getCspCertificateDefFunc()(&csp, certificates));
    EXPECT_EQ(certificates.count(), 3);  // two current certificates and the CA
    EXPECT_EQ(LyX_NeedChangeCtxKeys(&csp, false), kLyXNotDue);
    // A null context gives a code of its own, so callers can ask before anything is loaded.
    EXPECT_EQ(LyX_NeedChangeCtxKeys(nullptr, false), kLyXNoContainer);
}

}  // namespace

// What the container context tells callers about stored requests, and how it registers
// certificates given to it.
#include "containerfixture.h"
#include "contextstate.h"

#include <vector>

namespace {

using testcontainer::object;

class ContextTest : public ContainerFixture {
  protected:
    int heldCertificates(const TLyX509Csp& csp) const {
        return csp.container()->state().keys.certificates.count();
    }

    static TCASN1OctetString keyIdOf(const TLyX509& certificate) {
        const std::vector<unsigned char> id = certificate.getKeyID();
        return TCASN1OctetString(id.data(), id.size());
    }
};

TEST_F(ContextTest, AddCertificateKeepsAForeignCaOnceAndRefusesJunk) {
    const std::string path = makeContainer("a", 200);
    testpki::CertSpec otherSpec;
    otherSpec.commonName = "Other CA";
    otherSpec.ca = true;
    const TLyX509 otherCa = testpki::makeCert(otherSpec).lyx();

    TCBaseUserKeysContext nothingLoaded;
    EXPECT_EQ(nothingLoaded.addCertificate(otherCa), kLyXNoContainer);

    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    const std::string before = testpki::readFile(path);
    const int held = heldCertificates(csp);
    TLyX509 junk;
    EXPECT_TRUE(isErrorCode(junk.fromDER("not a certificate", 17)));
    EXPECT_EQ(csp.addCertificate(junk), kLyXNoDer);
    EXPECT_EQ(testpki::readFile(path), before);
    EXPECT_EQ(heldCertificates(csp), held);

    ASSERT_EQ(csp.addCertificate(otherCa), 0u);
    ASSERT_EQ(csp.addCertificate(otherCa), 0u);
    ASSERT_EQ(csp.addCertificate(ca_.lyx()), 0u) << "already held";
    EXPECT_EQ(heldCertificates(csp), held + 1);

    // Outside a bracket the change is written at once.
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(path, kPassword), 0u);
    EXPECT_EQ(heldCertificates(reloaded), held + 1);
    EXPECT_NE(reloaded.container()->findCert(keyIdOf(otherCa)), nullptr);
}

TEST_F(ContextTest, StoredRequestsByKeyIdentifierAndInTheRequestList) {
    const std::string path = makeContainer("c", 5);
    TLyX509Csp csp;
    ASSERT_EQ(csp.load(path, kPassword), 0u);
    TCBaseUserKeysContext& context = *csp.container();
    const TCString currentId = csp.getSelfCrt()->getKeyIDStr();
    EXPECT_EQ(context.getReq(currentId), nullptr);
    EXPECT_EQ(context.getRequestClass(currentId), -1);
    EXPECT_EQ(ctx_RequestsList(&context).count(), 0);
    EXPECT_EQ(ctx_RequestsList(nullptr).count(), 0);

    ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, nullptr, nullptr, nullptr, nullptr), 0u);
    TCStringList ids;
    ASSERT_EQ(csp.getReqsIDList(ids), 2);
    const TCSBaseKeysList list = ctx_RequestsList(&context);
    ASSERT_EQ(list.count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TLyXSignedReq* stored = csp.getReqAt(i);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(context.getReq(ids[static_cast<std::size_t>(i)]), stored);
        EXPECT_EQ(context.getRequestClass(ids[static_cast<std::size_t>(i)]), lyxClassSignedRequest);
        ASSERT_NE(list.asTLyX509Req(i), nullptr);
        EXPECT_EQ(list.asTLyX509Req(i)->der(), stored->request().der());
    }
    EXPECT_EQ(list.asTLyX509Req(0)->der(), object(csp, kLyXObjSignRequestBare));
    EXPECT_EQ(list.asTLyX509Req(1)->der(), object(csp, kLyXObjKaRequestBare));
    EXPECT_EQ(list.asTLyX509Req(2), nullptr);
    EXPECT_EQ(list.asTLyX509Req(-1), nullptr);
    EXPECT_EQ(context.getReq(currentId), nullptr) << "a current key has no request";

    // The answer to the signature request, given to the context, installs its key.
    const std::string issued =
        testcontainer::issueWithOpenssl(dir_, ca_, object(csp, kLyXObjSignRequestBare));
    TLyX509 answer;
    ASSERT_EQ(answer.fromDER(issued.data(), issued.size()), 0u);
    ASSERT_EQ(context.addCertificate(answer), 0u);
    EXPECT_EQ(context.getRequestClass(ids[0]), -1);
    EXPECT_EQ(csp.getSelfCrt()->getKeyIDStr(), ids[0]);
    ASSERT_EQ(ctx_RequestsList(&context).count(), 1);
    EXPECT_EQ(ctx_RequestsList(&context).asTLyX509Req(0)->der(), object(csp, kLyXObjKaRequestBare));
}

}  // namespace

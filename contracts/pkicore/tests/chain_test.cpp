// Chains: path building, and path validation that agrees with `openssl verify` on good and bad
// chains, with the position of the failing certificate.
#include "testpki.h"

#include <gtest/gtest.h>

#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/pkcs7.h"

#include <regex>

using testpki::Issued;
using testpki::runOpenssl;

namespace {

// Validity times in the specs below are offsets in seconds from now, so negative ones lie in the
// past.
constexpr long kDay = 86400;

// The code we report for the error number `openssl verify` prints.
TResult codeForOpensslError(int error) {
    switch (error) {
        case 0:
            return kResultOk;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return kLyXExpired;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return kLyXNotYetValid;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            return kLyXChainBroken;
        case X509_V_ERR_INVALID_CA:
            return kLyXNotCA;
        case X509_V_ERR_CERT_REVOKED:
            return kLyXRevoked;
        case X509_V_ERR_CERT_SIGNATURE_FAILURE:
            return kLyXBadSignature;
        default:
            // No case expects this value, so an OpenSSL error without a mapping fails the test
            // instead of passing unnoticed.
            return 0xFFFFFFFFu;
    }
}

struct Pki {
    Issued root, inter, leaf;
};

// One row of the comparison with openssl. revokeLeaf has an effect only together with withCrls,
// because the lists are built only when withCrls is set.
struct ChainCase {
    const char* name;
    testpki::CertSpec interSpec;
    testpki::CertSpec leafSpec;
    bool includeInter = true;   // the intermediate is part of the chain
    bool forgedIssuer = false;  // the leaf is signed by a stranger using the intermediate's name
    bool revokeLeaf = false;    // revocation lists are given, the intermediate's revokes the leaf
    bool withCrls = false;      // revocation lists are given
    TResult expected;
    // 0 stands for a chain in which no certificate failed.
    int expectedIndex;  // 1-based position in [leaf, intermediate, root]
};

// GoogleTest creates a new fixture object for each test, so each one works in its own temporary
// directory.
class ChainTest : public ::testing::Test {
  protected:
    testpki::TempDir dir;
};

// Builds each chain twice, as files for the openssl command and as a TCXCertsChain, and requires
// both to reach the expected verdict. A new case must therefore hold for both sides, and its
// OpenSSL error needs an entry in codeForOpensslError.
TEST_F(ChainTest, VerificationAgreesWithOpensslVerify) {
    // The four flags in each row follow the order of the fields: includeInter, forgedIssuer,
    // revokeLeaf, withCrls.
    const ChainCase cases[] = {
        {"good",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf"},
         true,
         false,
         false,
         false,
         kResultOk,
         0},
        {"good with revocation lists",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf"},
         true,
         false,
         false,
         true,
         kResultOk,
         0},
        {"expired end certificate",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf", .notBefore = -10 * kDay, .notAfter = -kDay},
         true,
         false,
         false,
         false,
         kLyXExpired,
         1},
        {"intermediate not yet valid",
         {.commonName = "Inter", .notBefore = kDay, .ca = true},
         {.commonName = "Leaf"},
         true,
         false,
         false,
         false,
         kLyXNotYetValid,
         2},
        {"wrong issuer",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf"},
         true,
         true,
         false,
         false,
         kLyXChainBroken,
         1},
        {"broken link",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf"},
         false,
         false,
         false,
         false,
         kLyXChainBroken,
         1},
        {"missing CA flag",
         {.commonName = "Inter", .ca = false, .keyUsage = "digitalSignature,keyCertSign"},
         {.commonName = "Leaf"},
         true,
         false,
         false,
         false,
         kLyXNotCA,
         2},
        {"revoked",
         {.commonName = "Inter", .ca = true},
         {.commonName = "Leaf"},
         true,
         false,
         true,
         true,
         kLyXRevoked,
         1},
    };
    ASSERT_GT(std::size(cases), 0u);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
        Issued inter = testpki::makeCert(entry.interSpec, &root);
        Issued leaf;
        if (entry.forgedIssuer) {
            // The stranger has the intermediate's name but a certificate of its own. The chain
            // still holds the real intermediate, so the leaf's issuer matches by name only, and
            // the expected result is a broken chain rather than a bad signature.
            Issued stranger = testpki::makeCert({.commonName = "Inter", .ca = true}, &root);
            leaf = testpki::makeCert(entry.leafSpec, &stranger);
        } else {
            leaf = testpki::makeCert(entry.leafSpec, &inter);
        }
        std::string rootPem = dir.file("root.pem"), interPem = dir.file("inter.pem"),
                    leafPem = dir.file("leaf.pem");
        std::string crlPem = dir.file("crls.pem");
        testpki::writePem(rootPem, root.cert.get());
        testpki::writePem(interPem, inter.cert.get());
        testpki::writePem(leafPem, leaf.cert.get());

        TCXCertsChain chain;
        // The order leaf, intermediate, root fixes the positions that expectedIndex refers to.
        // Without the intermediate the root moves up to 2, but that case fails at the leaf,
        // position 1.
        chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
        if (entry.includeInter)
            chain.add(std::make_unique<TLyX509>(inter.cert.get()));
        chain.add(std::make_unique<TLyX509>(root.cert.get()));
        // The root is the trust anchor for openssl, while the intermediate goes in as -untrusted:
        // it may help to build the path but isn't trusted by itself.
        std::string arguments = "verify -CAfile " + rootPem;
        if (entry.includeInter)
            arguments += " -untrusted " + interPem;
        if (entry.withCrls) {
            // -crl_check_all asks for revocation data on the whole path, so the root's list is
            // needed for the intermediate as well as the intermediate's list for the leaf. The
            // root's list revokes nothing in any case.
            pkicore::X509CrlPtr rootCrl = testpki::makeCrl(root, {});
            std::vector<std::pair<const Issued*, int>> revoked;
            if (entry.revokeLeaf)
                revoked.push_back({&leaf, 1});
            pkicore::X509CrlPtr interCrl = testpki::makeCrl(inter, revoked);
            testpki::writePemCrl(crlPem, rootCrl.get());
            testpki::writePemCrl(dir.file("inter-crl.pem"), interCrl.get());
            // Joins both lists into the one file that -CRLfile names; PEM blocks can simply follow
            // each other.
            testpki::writeFile(
                crlPem, testpki::readFile(crlPem) + testpki::readFile(dir.file("inter-crl.pem")));
            arguments += " -crl_check_all -CRLfile " + crlPem;
            chain.addCrl(TLyXCrl(rootCrl.get()));
            chain.addCrl(TLyXCrl(interCrl.get()));
        }
        std::string output;
        int status = runOpenssl(arguments + " " + leafPem, &output);
        // The error stays 0 if openssl prints no error line, and codeForOpensslError maps that to
        // kResultOk.
        int opensslError = 0, opensslDepth = -1;
        std::smatch match;
        // Takes the first error that openssl reports: "error 20 at 0 depth" gives error 20, the
        // missing local issuer, at depth 0.
        if (std::regex_search(output, match, std::regex("error (\\d+) at (\\d+) depth"))) {
            opensslError = std::stoi(match[1]);
            opensslDepth = std::stoi(match[2]);
        }
        // The exit status and the printed error are checked separately, so a run that fails for
        // another reason, such as a bad argument, doesn't pass as a good chain.
        EXPECT_EQ(status == 0, entry.expected == kResultOk) << output;
        EXPECT_EQ(codeForOpensslError(opensslError), entry.expected) << output;

        int index = -1;
        EXPECT_EQ(chain.verify(index, nullptr, nullptr), entry.expected)
            << std::hex << chain.verify(index);
        EXPECT_EQ(index, entry.expectedIndex);
        if (entry.expected != kResultOk) {
            // OpenSSL counts depth from 0 at the leaf and verify counts from 1, so depth 0
            // corresponds to index 1. Good chains have no depth to compare.
            EXPECT_EQ(index, opensslDepth + 1) << output;
        }
        // Asking about the leaf alone must give the same code, even where the fault lies higher
        // up, as with an intermediate that isn't valid yet.
        EXPECT_EQ(chain.verifyCert(*chain.at(0)), entry.expected);
    }
}

TEST_F(ChainTest, VerificationTimeCanBeChosen) {
    // The root outlives the leaf by years, so at the later time, 60 days ahead, only the leaf with
    // its 30 days has expired. That is why the failing position must be 1.
    Issued root =
        testpki::makeCert({.commonName = "Root", .notAfter = 10 * 365 * kDay, .ca = true});
    Issued leaf = testpki::makeCert({.commonName = "Leaf", .notAfter = 30 * kDay}, &root);
    TCXCertsChain chain;
    chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
    chain.add(std::make_unique<TLyX509>(root.cert.get()));
    int index = -1;
    EXPECT_EQ(chain.verify(index), kResultOk);
    std::time_t later = std::time(nullptr) + 60 * kDay;
    chain.setVerifyTime(later);
    EXPECT_EQ(chain.verify(index), kLyXExpired);
    EXPECT_EQ(index, 1);

    std::string rootPem = dir.file("root.pem"), leafPem = dir.file("leaf.pem"), output;
    testpki::writePem(rootPem, root.cert.get());
    testpki::writePem(leafPem, leaf.cert.get());
    // Runs openssl for the same moment, to confirm that the chain really is invalid then.
    EXPECT_NE(runOpenssl(
                  "verify -attime " + std::to_string(later) + " -CAfile " + rootPem + " " + leafPem,
                  &output),
              0)
        << output;
}

TEST_F(ChainTest, LoadBuildsThePathFromAPool) {
    Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    Issued inter = testpki::makeCert({.commonName = "Inter", .ca = true}, &root);
    Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &inter);
    Issued other = testpki::makeCert({.commonName = "Other", .ca = true});
    TLyX509List pool;
    // The pool starts with an unrelated root and holds the real root before the intermediate, so
    // the right path can't come from copying the pool in order.
    for (const Issued* issued : {&other, &root, &inter})
        pool.add(std::make_unique<TLyX509>(issued->cert.get()));

    TCXCertsChain chain;
    ASSERT_EQ(chain.load(leaf.lyx(), nullptr, nullptr, &pool), kResultOk);
    ASSERT_EQ(chain.count(), 3);
    EXPECT_EQ(chain.at(0)->ownerName(), "Leaf");
    EXPECT_EQ(chain.at(1)->ownerName(), "Inter");
    EXPECT_EQ(chain.at(2)->ownerName(), "Root");
    EXPECT_EQ(chain.getFirst(), chain.at(0));
    // The addresses are compared: the signer found must be the chain's own element, not an equal
    // copy. The self-signed root is its own signer.
    EXPECT_EQ(chain.findSigner(*chain.at(0)), chain.at(1));
    EXPECT_EQ(chain.findSigner(*chain.at(2)), chain.at(2));
    int index = -1;
    EXPECT_FALSE(chain.isBroken(index));
    EXPECT_EQ(chain.verify(index), kResultOk);

    TCStringList ids;
    ids.add("00");
    EXPECT_FALSE(chain.containsAnyCert(ids));
    // One matching ID is enough, even with an unknown one ahead of it in the list.
    ids.add(inter.lyx().getKeyIDStr());
    EXPECT_TRUE(chain.containsAnyCert(ids));

    TCXCertsChain lonely;
    // Without a pool load still succeeds and keeps just the leaf. The gap is reported by isBroken
    // and verify, so a successful load doesn't mean that the chain is complete.
    ASSERT_EQ(lonely.load(leaf.lyx()), kResultOk);
    EXPECT_EQ(lonely.count(), 1);
    EXPECT_TRUE(lonely.isBroken(index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(lonely.verify(index), kLyXChainBroken);

    TCXCertsChain empty;
    EXPECT_EQ(empty.getFirst(), nullptr);
    // An empty chain has an error code of its own and isn't treated as a broken or a valid one.
    EXPECT_EQ(empty.verify(index), kLyXEmptyChain);
}

TEST_F(ChainTest, BundleMadeByOpensslIsReadInAnyOrderAndWrittenBack) {
    Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    Issued inter = testpki::makeCert({.commonName = "Inter", .ca = true}, &root);
    Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &inter);
    std::string rootPem = dir.file("root.pem"), interPem = dir.file("inter.pem"),
                leafPem = dir.file("leaf.pem");
    testpki::writePem(rootPem, root.cert.get());
    testpki::writePem(interPem, inter.cert.get());
    testpki::writePem(leafPem, leaf.cert.get());
    for (const char* form : {"DER", "PEM"}) {
        SCOPED_TRACE(form);
        std::string p7b = dir.file(std::string("chain.") + form);
        // The bundle is made in the order root, leaf, intermediate, which is no path order, yet
        // getFirst and verify must still find the leaf and its path.
        ASSERT_EQ(runOpenssl("crl2pkcs7 -nocrl -certfile " + rootPem + " -certfile " + leafPem +
                             " -certfile " + interPem + " -outform " + form + " -out " + p7b),
                  0);
        TCXCertsChain chain;
        ASSERT_EQ(chain.readP7(p7b), kResultOk);
        ASSERT_EQ(chain.count(), 3);
        ASSERT_NE(chain.getFirst(), nullptr);
        EXPECT_EQ(chain.getFirst()->ownerName(), "Leaf");
        int index = -1;
        EXPECT_EQ(chain.verify(index), kResultOk);
        EXPECT_NE(chain.byKeyIDStr(leaf.lyx().getKeyIDStr()), nullptr);
        std::vector<unsigned char> id = inter.lyx().getSubjectKeyID();
        // Both lookups return pointers into the chain, so equality means that they reached the
        // same stored intermediate.
        EXPECT_EQ(chain.byKeyID(id.data(), id.size()), chain.findSigner(*chain.getFirst()));
        EXPECT_EQ(chain.byKeyIDStr("not hex"), nullptr);
    }
    // The service hands a chain out as a PKCS#7 object; the chain is filled from it.
    std::string bundle = testpki::readFile(dir.file("chain.DER"));
    TLyXPkcs7 pkcs7;
    ASSERT_EQ(pkcs7.fromDER(bundle.data(), bundle.size()), kResultOk);
    EXPECT_EQ(pkcs7.numCert(), 3);
    TCXCertsChain chain;
    ASSERT_EQ(chain.fromPKCS7(pkcs7), kResultOk);
    int verified = -1;
    EXPECT_EQ(chain.verify(verified), kResultOk);
    // The object must give back the very bytes it was read from, not an equivalent new encoding.
    EXPECT_EQ(pkcs7.der(), std::vector<unsigned char>(bundle.begin(), bundle.end()));
    for (bool pem : {false, true}) {
        std::string written = dir.file(pem ? "ours.pem" : "ours.der"), output;
        ASSERT_EQ(chain.writeP7(written, pem), kResultOk);
        ASSERT_EQ(runOpenssl("pkcs7 -print_certs -noout -inform " +
                                 std::string(pem ? "PEM" : "DER") + " -in " + written,
                             &output),
                  0)
            << output;
        EXPECT_NE(output.find("CN = Leaf"), std::string::npos) << output;
        EXPECT_NE(output.find("CN = Root"), std::string::npos) << output;
        // Reads our own output back, which covers both the DER and the PEM branch of writeP7.
        TLyX509List back;
        ASSERT_EQ(back.readP7(written), kResultOk);
        EXPECT_EQ(back.count(), 3);
    }
    // The subdirectory none doesn't exist, so the write itself fails. An empty list still encodes
    // to a non-empty bundle; otherwise kLyXNoDer would come first.
    EXPECT_EQ(TLyX509List().writeP7(dir.file("none/x.p7b"), false), kLyXFileWrite);
}

TEST_F(ChainTest, CertificatesOnlyBundleCarriesNoEContent) {
    Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &root);
    std::string rootPem = dir.file("root.pem"), leafPem = dir.file("leaf.pem");
    testpki::writePem(rootPem, root.cert.get());
    testpki::writePem(leafPem, leaf.cert.get());
    TLyX509List list;
    // The order leaf, root must match the order of the -certfile options below, because the two
    // files are compared byte by byte.
    list.add(std::make_unique<TLyX509>(leaf.cert.get()));
    list.add(std::make_unique<TLyX509>(root.cert.get()));
    std::string ours = dir.file("ours.p7b"), theirs = dir.file("theirs.p7b"), output;
    ASSERT_EQ(list.writeP7(ours, false), kResultOk);
    ASSERT_EQ(runOpenssl("cms -cmsout -print -inform DER -in " + ours, &output), 0) << output;
    EXPECT_NE(output.find("eContent: <ABSENT>"), std::string::npos) << output;
    ASSERT_EQ(runOpenssl("crl2pkcs7 -nocrl -certfile " + leafPem + " -certfile " + rootPem +
                         " -outform DER -out " + theirs),
              0);
    // Equal bytes are a stricter test than the printed eContent line: an extra empty field or
    // another order would show up here.
    EXPECT_EQ(testpki::readFile(ours), testpki::readFile(theirs));
}

TEST_F(ChainTest, GivenTrustedRootsReplaceTheChainsOwn) {
    Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    Issued stranger = testpki::makeCert({.commonName = "Stranger", .ca = true});
    Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &root);
    TCXCertsChain chain;
    chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
    chain.add(std::make_unique<TLyX509>(root.cert.get()));
    TLyX509List trusted;
    trusted.add(std::make_unique<TLyX509>(stranger.cert.get()));
    chain.setTrustedRoots(trusted);
    int index = -1;
    // The root in the chain doesn't count once trusted roots are given, so the failure is placed
    // on the root at position 2. When the given list holds that root as well, the same chain
    // passes.
    EXPECT_EQ(chain.verify(index), kLyXUntrustedRoot);
    EXPECT_EQ(index, 2);
    trusted.add(std::make_unique<TLyX509>(root.cert.get()));
    chain.setTrustedRoots(trusted);
    EXPECT_EQ(chain.verify(index), kResultOk);
}

TEST_F(ChainTest, CheckFunctionCanRefuseACertificateOfThePath) {
    Issued root = testpki::makeCert({.commonName = "Root", .ca = true});
    Issued leaf = testpki::makeCert({.commonName = "Leaf"}, &root);
    TCXCertsChain chain;
    chain.add(std::make_unique<TLyX509>(leaf.cert.get()));
    chain.add(std::make_unique<TLyX509>(root.cert.get()));
    struct Seen {
        std::vector<std::string> names;
    } seen;
    // The lambda captures nothing; the names it collects travel through the context pointer, the
    // third argument of verify.
    auto refuseRoot = [](const TLyX509& certificate, TResult, void* context) -> TResult {
        static_cast<Seen*>(context)->names.push_back(certificate.ownerName());
        return certificate.ownerName() == "Root" ? kLyXUntrustedRoot : kResultOk;
    };
    int index = -1;
    EXPECT_EQ(chain.verify(index, refuseRoot, &seen), kLyXUntrustedRoot);
    EXPECT_EQ(index, 2);
    // The check function sees each certificate once, starting from the leaf. Its refusal becomes
    // the result of verify, with the position of the refused certificate.
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Leaf", "Root"}));
}

TEST_F(ChainTest, BadBundlesGiveDocumentedCodes) {
    // An empty list still gives a well-formed SignedData, so reading it back must report an empty
    // chain rather than bad DER.
    std::vector<unsigned char> der = TLyX509List().toP7();
    struct BadBundle {
        const char* name;
        std::string content;
        TResult expected;
    };
    const BadBundle cases[] = {
        {"empty bundle", std::string(der.begin(), der.end()), kLyXEmptyChain},
        {"garbage", "\x30\x82\xff\xff garbage", kLyXBadDer},
        {"PEM with bad Base64", "-----BEGIN PKCS7-----\n@@@@\n-----END PKCS7-----\n",
         kLyXBadEncoding},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::string path = dir.file("bad.p7b");
        testpki::writeFile(path, entry.content);
        TCXCertsChain chain;
        EXPECT_EQ(chain.readP7(path), entry.expected);
        // A failed read must leave no certificates behind, whatever the step at which it stopped.
        EXPECT_TRUE(chain.empty());
    }
    TCXCertsChain chain;
    // A missing file is reported by the reading step, before any decoding, and so has a code
    // different from those for bad content.
    EXPECT_EQ(chain.readP7(dir.file("missing.p7b")), kLyXFileRead);
}

}  // namespace

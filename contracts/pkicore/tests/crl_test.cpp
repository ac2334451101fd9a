// Revocation lists: one made by `openssl ca` is read with all its entries, and what we hand out
// is read by `openssl crl`.
#include "testpki.h"

#include <gtest/gtest.h>

#include "pkicore/crl.h"
#include "pkicore/lyxcodes.h"

#include <baselib/translation.h>

#include <map>

using testpki::runOpenssl;

namespace {

// Fixture for the revocation list tests. The language is set before each test body runs, because
// the first test looks for Russian reason texts in the HTML view; under another language those
// searches would fail. The scratch directory member gives each test its own place for files.
class CrlTest : public ::testing::Test {
  protected:
    void SetUp() override { setCurrentLanguageID(kLangRussian); }
    testpki::TempDir dir;
};

TEST_F(CrlTest, ListMadeByOpensslCaIsReadWithAllEntries) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CRL Issuer", .ca = true});
    testpki::Issued first = testpki::makeCert({.commonName = "First", .serial = 0x1A2B}, &ca);
    testpki::Issued second = testpki::makeCert({.commonName = "Second", .serial = 0x77}, &ca);
    std::string caPem = dir.file("ca.pem"), caKey = dir.file("ca.key"), config = dir.file("ca.cnf");
    testpki::writePem(caPem, ca.cert.get());
    testpki::writePemKey(caKey, ca.key.get());
    // `openssl ca` keeps its state in files that must exist beforehand: an empty database with no
    // certificates recorded yet, and the hexadecimal number the next list will get.
    testpki::writeFile(dir.file("index.txt"), "");
    testpki::writeFile(dir.file("crlnumber"), "01\n");
    // The smallest configuration that lets `openssl ca` revoke and build a list. The 7 days put
    // the next update after the last one, which the date comparison below relies on.
    testpki::writeFile(config, "[ca]\ndefault_ca = d\n[d]\ndatabase = " + dir.file("index.txt") +
                                   "\ncrlnumber = " + dir.file("crlnumber") +
                                   "\ndefault_md = sha256\ndefault_crl_days = 7\n");
    std::string common = " -config " + config + " -cert " + caPem + " -keyfile " + caKey, output;
    std::string firstPem = dir.file("first.pem"), secondPem = dir.file("second.pem");
    testpki::writePem(firstPem, first.cert.get());
    testpki::writePem(secondPem, second.cert.get());
    // Revoking only records the certificate in index.txt, adding it if the database does not know
    // it. Both revocations must therefore come before -gencrl, which builds the list from that
    // database.
    ASSERT_EQ(
        runOpenssl("ca" + common + " -revoke " + firstPem + " -crl_reason keyCompromise", &output),
        0)
        << output;
    ASSERT_EQ(
        runOpenssl("ca" + common + " -revoke " + secondPem + " -crl_reason superseded", &output), 0)
        << output;
    std::string crlPem = dir.file("list.crl");
    ASSERT_EQ(runOpenssl("ca" + common + " -gencrl -out " + crlPem, &output), 0) << output;

    TLyXCrl crl;
    ASSERT_EQ(crl.loadFromFile(crlPem), kResultOk);
    EXPECT_EQ(crl.getClass(), lyxClassCrl);
    EXPECT_EQ(crl.ownerName(), "CRL Issuer");
    ASSERT_EQ(crl.numRev(), 2);
    std::map<std::string, int> reasons;
    for (int i = 0; i < crl.numRev(); ++i) reasons[crl.revokedSerial(i)] = crl.revokedReason(i);
    // Serials come back as upper-case hex without prefix or leading zeros, so 0x77 is "77". The
    // numbers are the standard CRL reason codes: keyCompromise is 1, superseded is 4. Keying by
    // serial keeps the check independent of entry order.
    EXPECT_EQ(reasons, (std::map<std::string, int>{{"1A2B", 1}, {"77", 4}}));
    EXPECT_GT(crl.nextUpdate(), crl.lastUpdate());

    std::string full, summary;
    crl.htmlView(full, false);
    crl.htmlDescription(summary, 0);
    // Serials and translated reasons belong to the full view; the short description must contain
    // none of them.
    for (const char* expected : {"1A2B", "77", "Компрометация ключа", "Сертификат заменён"}) {
        EXPECT_NE(full.find(expected), std::string::npos) << expected;
        EXPECT_EQ(summary.find(expected), std::string::npos) << expected;
    }

    TLyXCrl chainCheck(crl);
    EXPECT_EQ(chainCheck.numRev(), 2);
    // An index outside the list is answered with a value instead of a failure: with two entries, 5
    // gives an empty serial and -1 gives reason -1.
    EXPECT_EQ(crl.revokedSerial(5), "");
    EXPECT_EQ(crl.revokedReason(-1), -1);
}

TEST_F(CrlTest, DerWeHandOutIsReadByOpenssl) {
    testpki::Issued ca = testpki::makeCert({.commonName = "Issuer", .ca = true});
    testpki::Issued revoked = testpki::makeCert({.commonName = "Gone", .serial = 0x99}, &ca);
    // The list from makeCrl is a temporary released at the end of this statement, so crl has to
    // keep the data alive itself for der() below. The reason -1 passed here is what
    // revokedReason(0) returns further down, the same value as for a bad index.
    TLyXCrl crl(testpki::makeCrl(ca, {{&revoked, -1}}).get());
    std::vector<unsigned char> der = crl.der();
    ASSERT_FALSE(der.empty());
    std::string path = dir.file("ours.crl"), output;
    testpki::writeFile(path, std::string(der.begin(), der.end()));
    ASSERT_EQ(runOpenssl("crl -inform DER -noout -text -in " + path, &output), 0) << output;
    EXPECT_NE(output.find("Serial Number: 99"), std::string::npos) << output;
    EXPECT_EQ(crl.revokedReason(0), -1);

    TLyXCrl decoded;
    // With the last byte cut off, the outer length promises more than is there. The refusal must
    // leave the object empty and still usable, as the next call decodes the whole list into it.
    EXPECT_EQ(decoded.fromDER(der.data(), der.size() - 1), kLyXBadDer);
    EXPECT_EQ(decoded.numRev(), 0);
    EXPECT_EQ(decoded.fromDER(der.data(), der.size()), kResultOk);
    EXPECT_EQ(decoded.numRev(), 1);
}

TEST_F(CrlTest, LargeListShowsEveryEntry) {
    testpki::Issued ca = testpki::makeCert({.commonName = "Issuer", .ca = true});
    std::vector<testpki::Issued> issued;
    issued.reserve(1001);
    for (int i = 0; i < 1001; ++i) issued.push_back(testpki::makeCert({.serial = 5000 + i}, &ca));
    std::vector<std::pair<const testpki::Issued*, int>> revoked;
    // Addresses of the vector's elements are stored here, so issued must be complete before this
    // loop and stay unchanged until makeCrl has run.
    for (const auto& item : issued) revoked.push_back({&item, 0});
    TLyXCrl crl(testpki::makeCrl(ca, revoked).get());
    ASSERT_EQ(crl.numRev(), 1001);
    std::string page;
    crl.htmlView(page, true);
    std::size_t rows = 0;
    // Counts the rows that open with a plain cell. The total must equal the number of entries, so
    // a view that cut a long list short, or gave another row the same opening, would fail.
    for (std::size_t at = page.find("<tr><td>"); at != std::string::npos;
         at = page.find("<tr><td>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 1001u);
}

}  // namespace

// The CA administration test service's store on a real SQLite file.
#include <gtest/gtest.h>

#include <baselib/timeutil.h>

#include <tempfolder.h>
#include <testpki.h>

#include "casadmstore.h"

namespace {

class CasAdmStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store.open(folder.file("casadm.db"))) << store.errorText();
    }

    TTempFolder folder;
    TCCasAdmStore store;
};

TEST_F(CasAdmStoreTest, LogAnswersTheNewestRecordsOldestFirst) {
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(kResultOk, store.addLog(0x40900000u + i, "record " + std::to_string(i), i));
    }
    std::vector<TCLogMsg> messages;
    ASSERT_EQ(kResultOk, store.lastLog(messages, 3));
    ASSERT_EQ(3u, messages.size());
    EXPECT_EQ("record 3", messages[0].text());
    EXPECT_EQ("record 5", messages[2].text());
    EXPECT_EQ(5u, messages[2].number());
}

TEST_F(CasAdmStoreTest, CertificatesByIdentifierAndEndOfValidity) {
    TTestPki pki(folder.path());
    ASSERT_TRUE(pki.valid());
    TTestIdentity soon, later;
    ASSERT_TRUE(pki.make("soon", 102, soon, 3));
    ASSERT_TRUE(pki.make("later", 102, later, 60));
    ASSERT_EQ(kResultOk, store.addCertificate(soon.certificate));
    ASSERT_EQ(kResultOk, store.addCertificate(later.certificate));
    ASSERT_EQ(kResultOk, store.addCertificate(soon.certificate));
    EXPECT_EQ(2u, store.certificateCount());

    const std::int64_t now = u_time();
    std::vector<TLyXDBDescriptor> found;
    ASSERT_EQ(kResultOk, store.expiringBetween(now, now + 10 * 86400, found));
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("soon", found[0].text(lyxFldCaption));
    EXPECT_EQ(soon.certificate.der(), found[0].data);

    TLyXDBDescriptor record;
    EXPECT_EQ(kResultOk, store.descriptor(later.certificate.getKeyIDStr(), record));
    EXPECT_EQ("later", record.text(lyxFldCaption));
    EXPECT_NE(kResultOk, store.descriptor("00", record));
}

}  // namespace

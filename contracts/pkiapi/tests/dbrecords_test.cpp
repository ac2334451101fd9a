// Object records: presence masks, filter matching, deleted records and certificate status.
#include "containerfixture.h"

#include <pkiapi/dbrecords.h>

#include <cstring>

namespace {

TEST(DbRecordTest, FieldsCountOnlyWithTheirPresenceBits) {
    TLyXDBDescriptor record;
    EXPECT_EQ(record.text(lyxFldCaption), "");
    record.setText(lyxFldCaption, "Иванов");
    record.setNumber(lyxFldStatus, kLyXStatusBlocked);
    EXPECT_EQ(record.maskA, lyxFldCaption | lyxFldStatus);
    EXPECT_EQ(record.text(lyxFldCaption), "Иванов");
    EXPECT_EQ(record.text(lyxFldStatus), "") << "not a text field";
    EXPECT_FALSE(isDeleted(record));

    // A text longer than its buffer is cut, never inside a UTF-8 character.
    std::string longText(63, 'x');
    longText += "ж";  // two bytes that no longer fit into 64
    record.setText(lyxFldSerial, longText);
    EXPECT_EQ(record.text(lyxFldSerial), std::string(63, 'x'));

    // The deleted bit counts only with the status bit.
    TLyXDBDescriptor deleted;
    deleted.status = kLyXStatusDeleted;
    EXPECT_FALSE(isDeleted(deleted));
    deleted.setNumber(lyxFldStatus, kLyXStatusDeleted | kLyXStatusBlocked);
    EXPECT_TRUE(isDeleted(deleted));

    TLyXDBFilter filter;
    EXPECT_EQ(filter.recordSize(), record.recordSize() + 36);
}

TEST(DbRecordTest, FilterMatching) {
    TLyXDBDescriptor record;
    record.objectClass = 3;
    record.setText(lyxFldCaption, "Иванов Иван");
    record.setNumber(lyxFldFlags, 0x30);
    record.setNumber(lyxFldProfileId, 7);

    struct Case {
        const char* name;
        std::uint32_t objectClass;
        const char* caption;  // null: no caption condition
        std::int32_t flags;   // -1: no flags condition
        bool exact;
        bool matches;
    };
    const Case cases[] = {
        {"empty condition", 0, nullptr, -1, true, true},
        {"same class", 3, nullptr, -1, true, true},
        {"other class", 4, nullptr, -1, false, false},
        {"exact caption", 0, "Иванов Иван", -1, true, true},
        {"part of caption, exact", 0, "Иван", -1, true, false},
        {"part of caption, other case", 0, "иВАН", -1, false, true},
        {"caption not contained", 0, "Петров", -1, false, false},
        {"flags contained", 0, nullptr, 0x10, false, true},
        {"flags contained, exact", 0, nullptr, 0x10, true, false},
        {"flags not contained", 0, nullptr, 0x41, false, false},
    };
    for (const Case& c : cases) {
        TLyXDBFilter condition;
        condition.objectClass = c.objectClass;
        if (c.caption != nullptr) {
            condition.setText(lyxFldCaption, c.caption);
        }
        if (c.flags >= 0) {
            condition.setNumber(lyxFldFlags, c.flags);
        }
        EXPECT_EQ(record.matchFields(condition, c.exact), c.matches) << c.name;
    }
    // A field the condition asks for but the record lacks never matches.
    TLyXDBFilter needsSerial;
    needsSerial.setText(lyxFldSerial, "");
    EXPECT_FALSE(record.matchFields(needsSerial, false));
}

TEST(DbRecordTest, CertificateStatusAndRecord) {
    testpki::CertSpec caSpec;
    caSpec.ca = true;
    const testpki::Issued ca = testpki::makeCert(caSpec);
    struct Case {
        const char* name;
        long notBefore, notAfter;
        bool start;
        int status;
    };
    const Case cases[] = {
        {"valid", -86400, 100L * 86400, false, lyxCertValid},
        {"due", -86400, 5L * 86400, false, lyxCertValidDue},
        {"expired", -10L * 86400, -86400, false, lyxCertExpired},
        {"not yet valid", 86400, 100L * 86400, false, lyxCertNotYetValid},
        {"start", -86400, 100L * 86400, true, lyxCertValidStart},
    };
    for (const Case& c : cases) {
        testpki::CertSpec spec;
        spec.commonName = "Holder";
        spec.notBefore = c.notBefore;
        spec.notAfter = c.notAfter;
        spec.profile = 2;
        if (c.start) {
            spec.extendedKeyUsage.push_back(LYX_OID_ROLE_ARC ".0");
        }
        const TLyX509 cert = testpki::makeCert(spec, &ca).lyx();
        const TLyX509ObjInfo info(cert);
        EXPECT_EQ(info.getStatus(), c.status) << c.name;

        TLyXObjectRec record;
        objectInfo2ObjectRec(info, record);
        EXPECT_TRUE(record.has(lyxFldCaption | lyxFldId | lyxFldSerial | lyxFldStatus)) << c.name;
        EXPECT_EQ(record.status, c.status) << c.name;
        EXPECT_EQ(record.text(lyxFldId), cert.getKeyIDStr()) << c.name;
        EXPECT_EQ(record.profileId, 2) << c.name;
    }
    EXPECT_EQ(TLyX509ObjInfo(TLyX509()).getStatus(), lyxCertNoObject);
}

TEST(DbRecordTest, RecordStatusIsJudgedAtTheGivenTime) {
    testpki::CertSpec spec;
    spec.notBefore = -86400;
    spec.notAfter = 100L * 86400;
    const TLyX509 cert = testpki::makeCert(spec).lyx();
    const TLyX509ObjInfo info(cert);
    const struct {
        std::time_t at;
        int status;
    } cases[] = {
        {info.notBefore() - 1, lyxCertNotYetValid},
        {info.notAfter() - 30L * 86400, lyxCertValid},
        {info.notAfter() - 5L * 86400, lyxCertValidDue},
        {info.notAfter() + 1, lyxCertExpired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        TLyXObjectRec record;
        objectInfo2ObjectRec(info, record, c.at);
        EXPECT_EQ(record.status, c.status);
    }
}

}  // namespace

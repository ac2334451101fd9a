// TLyXObjectInfo: what its constructors take from an X.509 object and from a descriptor, and the
// class captions.
#include <gtest/gtest.h>

#include <pkiapi/dbrecords.h>
#include <pkicore/asn1base.h>
#include <pkicore/lyxcodes.h>

#include "securelink/objectinfo.h"
#include "test_certificate.h"

namespace {

// Checks that an object info takes its class and identifier from whichever source it is built
// from, and that its captions then depend on the class. The expected values come from the source
// object or from the caption functions themselves, not from fixed texts.
TEST(ObjectInfo, ConstructorsTakeClassAndIdentifier) {
    const TLyXObjectInfo empty;
    EXPECT_EQ(lyxClassCertificate, empty.objectClass());
    EXPECT_TRUE(empty.id().empty());

    const auto cert = makeTestCertificate("Info");
    ASSERT_TRUE(cert);
    // With an empty key identifier, the comparison below would also pass for an info that had
    // taken nothing.
    ASSERT_FALSE(cert->getKeyIDStr().empty());
    const TLyXObjectInfo fromCert(*cert);
    EXPECT_EQ(cert->getClass(), fromCert.objectClass());
    EXPECT_EQ(cert->getKeyIDStr(), fromCert.id());

    TLyXDBDescriptor descriptor;
    descriptor.objectClass = lyxClassRevRequest;
    descriptor.setText(lyxFldId, "REV-7");
    // A decoy: the serial is filled as well, so picking the wrong field would show.
    descriptor.setText(lyxFldSerial, "not the identifier");
    const TLyXObjectInfo fromDescriptor(descriptor);
    EXPECT_EQ(lyxClassRevRequest, fromDescriptor.objectClass());
    EXPECT_EQ("REV-7", fromDescriptor.id());
}

// The nominative caption is the lower-case form; the genitive is its own.
TEST(ObjectInfo, CaptionsFollowTheClass) {
    for (const int objectClass : {lyxClassCertificate, lyxClassRequest, lyxClassRevRequest}) {
        SCOPED_TRACE(objectClass);
        const TLyXObjectInfo info(static_cast<std::uint16_t>(objectClass), "x");
        EXPECT_EQ(getLyXCaption(objectClass, false), info.caption());
        EXPECT_NE(getLyXCaption(objectClass, true), info.caption());
        EXPECT_EQ(getLyXGI_caption(objectClass), info.gi_caption());
    }
    // The loop would still pass if the caption functions gave every class the same text; this
    // comparison rules that out for two of them.
    EXPECT_NE(TLyXObjectInfo(lyxClassCertificate, "x").caption(),
              TLyXObjectInfo(lyxClassRequest, "x").caption());
}

}  // namespace

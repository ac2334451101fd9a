// Key identifiers and serial numbers as 64-bit numbers.
#include "pkicore/identifier.h"
#include "pkicore/osslptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OctetString, SerialAsI64) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t expected;
    };
    // The bytes are read as one big-endian number, and -1 stands for whatever has no non-negative
    // 64-bit value. Length alone does not decide: ten bytes with two leading zeros still give 2^63
    // - 1, while 0x01 followed by eight zeros is 2^64 and is refused.
    const Case cases[] = {
        {"one byte", {0x2A}, 42},
        {"big-endian", {0x01, 0x02, 0x03}, 0x010203},
        {"leading zeros",
         {0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         0x7FFFFFFFFFFFFFFF},
        {"2^63 does not fit", {0x80, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"nine bytes", {0x01, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"empty", {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TCASN1OctetString(c.bytes.data(), c.bytes.size()).asI64(), c.expected);
    }

    pkicore::Asn1IntegerPtr serial(ASN1_INTEGER_new());
    ASSERT_EQ(ASN1_INTEGER_set_int64(serial.get(), 0x1122334455667788), 1);
    EXPECT_EQ(TCASN1OctetString(serial.get()).asI64(), 0x1122334455667788);
    // A negative serial also gives -1 rather than -5, so the result cannot be mistaken for a real
    // serial.
    ASSERT_EQ(ASN1_INTEGER_set_int64(serial.get(), -5), 1);
    EXPECT_EQ(TCASN1OctetString(serial.get()).asI64(), -1);
}

TEST(Identifier, GetCopiesOnlyIntoRoom) {
    const std::uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF};
    const TCIdentifier id(bytes, sizeof bytes);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(id.get(buffer, sizeof buffer), 4u);
    EXPECT_EQ(TCASN1OctetString(buffer, 4), id);
    // Copying is all or nothing: with room for 3 of the 4 bytes, get reports 0 instead of a
    // shortened identifier. A null buffer is answered in the same way.
    EXPECT_EQ(id.get(buffer, 3), 0u);
    EXPECT_EQ(id.get(nullptr, 8), 0u);
    EXPECT_EQ(id.hexText(), "DEADBEEF");
}

}  // namespace

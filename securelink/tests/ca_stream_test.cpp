// TCCAStream's records: exact bytes, truncated and oversized input, X.509 objects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <pkicore/lyxcodes.h>
#include <pkicore/x509req.h>

#include "securelink/castream.h"
#include "securelink/errors.h"
#include "securelink/query.h"
#include "test_certificate.h"

namespace {

std::vector<std::uint8_t> contentOf(const TCCAStream& stream) {
    return {stream.data(), stream.data() + stream.size()};
}

void loadBytes(TCCAStream& stream, const std::vector<std::uint8_t>& bytes) {
    stream.reset();
    stream.write(bytes.data(), bytes.size());
    stream.seek(0);
}

TEST(CAStreamPrimitives, RecordsHaveTheirExactBytes) {
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.write_c_str("ab"));
    ASSERT_EQ(kResultOk, stream.writeBuffer("\x01\x02\x03", 3));
    TCStringList list;
    list.add("x");
    list.add("");
    ASSERT_EQ(kResultOk, stream.writeStringList(list));
    const std::vector<std::uint8_t> expected = {2, 0, 0, 0, 'a', 'b',     // c string
                                                3, 0, 0, 0, 1,   2,   3,  // buffer
                                                2, 0, 0, 0, 1,   0,   0, 0, 'x', 0, 0, 0, 0};
    EXPECT_EQ(expected, contentOf(stream));

    stream.seek(0);
    char text[8];
    std::uint8_t buffer[8];
    unsigned capacity = sizeof buffer;
    TCStringList back;
    back.add("stale");
    EXPECT_EQ(kResultOk, stream.read_c_str(text, sizeof text));
    EXPECT_STREQ("ab", text);
    EXPECT_EQ(kResultOk, stream.readBuffer(buffer, capacity));
    EXPECT_EQ(3u, capacity);
    EXPECT_EQ(kResultOk, stream.readStringList(back));
    ASSERT_EQ(2u, back.count());
    EXPECT_EQ("x", back.at(0));
    EXPECT_EQ("", back.at(1));
    EXPECT_EQ(0u, stream.remaining());
}

TEST(CAStreamPrimitives, CutStringSkipsItsRestSoTheNextFieldReadsRight) {
    TCCAStream stream;
    const TCString longText(200, 'z');
    ASSERT_EQ(kResultOk, stream.write_c_str(longText.c_str()));
    ASSERT_EQ(kResultOk, stream.write_c_str("next"));
    stream.seek(0);

    char field[129];
    ASSERT_EQ(kResultOk, stream.read_c_str(field, sizeof field));
    EXPECT_EQ(TCString(128, 'z'), field);
    char next[16];
    ASSERT_EQ(kResultOk, stream.read_c_str(next, sizeof next));
    EXPECT_STREQ("next", next);
}

TEST(CAStreamPrimitives, CutBufferSkipsItsRest) {
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeBuffer("0123456789", 10));
    ASSERT_EQ(kResultOk, stream.writeUInt32(77));
    stream.seek(0);
    char part[4];
    unsigned capacity = sizeof part;
    ASSERT_EQ(kResultOk, stream.readBuffer(part, capacity));
    EXPECT_EQ(4u, capacity);
    EXPECT_EQ(0, std::memcmp(part, "0123", 4));
    std::uint32_t after = 0;
    ASSERT_EQ(kResultOk, stream.readUInt32(after));
    EXPECT_EQ(77u, after);
}

TEST(CAStreamPrimitives, TruncatedAndOversizedRecordsAreRefused) {
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"no length", {1, 0}},
        {"length beyond the data", {5, 0, 0, 0, 'a', 'b'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TCCAStream stream;
        char text[16];
        loadBytes(stream, bytes);
        EXPECT_EQ(kSrvErrRead, stream.read_c_str(text, sizeof text));
        loadBytes(stream, bytes);
        std::uint8_t buffer[16];
        unsigned capacity = sizeof buffer;
        EXPECT_EQ(kSrvErrRead, stream.readBuffer(buffer, capacity));
        loadBytes(stream, bytes);
        TCString string;
        EXPECT_EQ(kSrvErrRead, stream.readString(string));
    }
}

TEST(CAStreamPrimitives, TruncatedAndOversizedListsAreRefused) {
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"count beyond the data", {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
        {"item cut", {2, 0, 0, 0, 1, 0, 0, 0, 'x', 9, 0, 0, 0}},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TCCAStream stream;
        loadBytes(stream, bytes);
        TCStringList list;
        EXPECT_EQ(kSrvErrRead, stream.readStringList(list));
    }
}

TEST(CAStreamPrimitives, StringsRoundTrip) {
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeString("Привет"));
    stream.seek(0);
    TCString text;
    ASSERT_EQ(kResultOk, stream.readString(text));
    EXPECT_EQ("Привет", text);
}

TEST(CAStreamPrimitives, IgnoredFieldsComplementBothHalves) {
    TCCAStream stream;
    EXPECT_EQ(0xFFFFFFFFu, stream.includedFieldsA());
    stream.setIgnoredDBFields(0x0000000300000001ull);
    EXPECT_EQ(0xFFFFFFFEu, stream.includedFieldsA());
    EXPECT_EQ(0xFFFFFFFCu, stream.includedFieldsB());
}

TEST(CAStreamBuffers, ScratchAndMemoryBuffers) {
    TCCAStream stream;
    void* first = stream.reallocBuffPtr(64);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, stream.reallocBuffPtr(32));
    void* adopted = CRYPTO_malloc(16, OPENSSL_FILE, OPENSSL_LINE);
    stream.updateXBuffPtr(adopted, 16);
    EXPECT_EQ(adopted, stream.reallocBuffPtr(16));

    std::vector<std::uint8_t> big(100000, 1);
    stream.writeRaw(big.data(), big.size());
    stream.freeBigBuffer(1024);
    EXPECT_EQ(1024u, stream.getAllocSize());
    EXPECT_EQ(0u, stream.size());
}

TEST(CAStreamQuery, SaveToAndLoadFrom) {
    TCCAStream out;
    ASSERT_EQ(kResultOk, out.write_c_str("payload"));
    TCVerdanSocketQuery query;
    query.data()->control.code = 0x20011;
    ASSERT_EQ(kResultOk, out.saveTo(query));
    EXPECT_EQ(0u, query.data()->control.code);  // the caller sets code and flags afterwards
    EXPECT_EQ(11u, query.dataSize());
    EXPECT_EQ(48u, query.size());
    EXPECT_EQ(0u, out.position());

    TCCAStream in(query);
    char text[16];
    ASSERT_EQ(kResultOk, in.read_c_str(text, sizeof text));
    EXPECT_STREQ("payload", text);
}

class CAStreamX509 : public ::testing::Test {
  protected:
    void SetUp() override {
        certificate = makeTestCertificate("Иванов");
        ASSERT_TRUE(certificate);
    }
    std::unique_ptr<TLyX509> certificate;
};

TEST_F(CAStreamX509, ObjectRecordLayoutAndRoundTrip) {
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeX509Obj(certificate.get()));
    const std::vector<unsigned char> der = certificate->der();
    ASSERT_EQ(6 + der.size(), stream.size());
    EXPECT_EQ(2, stream.data()[0] | (stream.data()[1] << 8));
    std::uint32_t length = 0;
    std::memcpy(&length, stream.data() + 2, 4);
    EXPECT_EQ(der.size(), length);
    EXPECT_EQ(0, std::memcmp(stream.data() + 6, der.data(), der.size()));

    stream.seek(0);
    TLyX509 target;
    ASSERT_EQ(kResultOk, stream.readX509Object(&target));
    EXPECT_EQ(der, target.der());

    stream.seek(0);
    TLyX509Base* built = nullptr;
    ASSERT_EQ(kResultOk, stream.readX509Obj(built));
    const std::unique_ptr<TLyX509Base> owned(built);
    EXPECT_EQ(der, owned->der());
}

TEST_F(CAStreamX509, BadObjectRecords) {
    TCCAStream stream;
    TLyX509 empty;
    EXPECT_EQ(kLyXNoDer, stream.writeX509Obj(&empty));
    EXPECT_EQ(0u, stream.size());

    ASSERT_EQ(kResultOk, stream.writeX509Obj(certificate.get()));
    TLyX509Req request;
    stream.seek(0);
    EXPECT_EQ(kLyXWrongClass, stream.readX509Object(&request));

    std::vector<std::uint8_t> bytes = contentOf(stream);
    bytes[0] = 77;  // no such class
    loadBytes(stream, bytes);
    TLyX509Base* built = nullptr;
    EXPECT_EQ(kLyXWrongClass, stream.readX509Obj(built));

    bytes = contentOf(stream);
    bytes[0] = 2;
    bytes[6] = 0x05;  // not a SEQUENCE
    loadBytes(stream, bytes);
    EXPECT_EQ(kLyXBadDer, stream.readX509Obj(built));
    EXPECT_EQ(nullptr, built);

    bytes.resize(bytes.size() - 1);  // the DER cut short
    loadBytes(stream, bytes);
    EXPECT_EQ(kLyXBadParameter, stream.readX509Obj(built));
}

TEST_F(CAStreamX509, ObjectLists) {
    TLyX509BaseList list;
    TCCAStream stream;
    ASSERT_EQ(kResultOk, stream.writeX509ObjList(list));
    EXPECT_EQ(4u, stream.size());

    list.add(std::make_unique<TLyX509>(*certificate));
    list.add(makeTestCertificate("Петров"));
    stream.reset();
    ASSERT_EQ(kResultOk, stream.writeX509ObjList(list));
    stream.seek(0);
    TLyX509BaseList back;
    ASSERT_EQ(kResultOk, stream.readX509ObjList(back));
    ASSERT_EQ(2u, back.count());
    EXPECT_EQ(list.at(1)->der(), back.at(1)->der());

    const std::vector<std::uint8_t> lying = {0xFF, 0xFF, 0, 0, 2, 0};
    loadBytes(stream, lying);
    EXPECT_EQ(kLyXBadParameter, stream.readX509ObjList(back));
}

}  // namespace

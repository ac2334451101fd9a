// Byte layouts and checks of the message codec, both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hsmproxy/rpc/message.h"
#include "test_support.h"

namespace hsmproxy {
namespace {

using test::hexBytes;
using test::LogCapture;
using test::toHex;

// Covers the bytes in use, not the larger allocation behind them.
std::string hexOf(const RpcMessage& message) {
    return toHex(message.buffer.data(), message.buffer.used());
}

// A received message holding `hex`, parsed as `type`.
struct Received {
    // The bytes go in raw, as if they had come from the socket, and the header is parsed at once.
    // On success the field readers continue right after the signature, so a test can go straight
    // to the fields. The outcome is kept in `parsed` because a constructor cannot return it.
    explicit Received(const std::string& hex, int type = kRpcResponse) {
        message.init(rpcDefaultAllocator);
        std::vector<unsigned char> bytes = hexBytes(hex);
        message.buffer.addRaw(bytes.data(), bytes.size());
        parsed = rpcMessageParse(message, type);
    }
    RpcMessage message;
    bool parsed = false;
};

// C_GetAttributeValue response header: call 27 (0x1B), signature "aAu".
const std::string kAttributeResponse = "0000001B 00000003 614175";

struct LayoutCase {
    const char* name;
    std::function<bool(RpcMessage&)> write;
    const char* hex;
};

TEST(RpcCodecTest, WritersProduceTheWireLayouts) {
    // Static so that the lambdas below can use them with an empty capture list, which automatic
    // variables would not allow.
    static CK_ULONG keyClass = CKO_PRIVATE_KEY;
    static unsigned char label[3] = {'k', 'e', 'y'};
    static unsigned char iv[4] = {1, 2, 3, 4};
    static CK_ULONG length = 20;
    // Three markers recur. Optional arrays (`ay`, `au`) start with a byte, 1 for data and 0 for a
    // length alone. Plain byte arrays start with their length, and FFFFFFFF there means null,
    // which differs from length 0. For `fy` the first byte tells what was null: 1 the buffer, 2
    // the length pointer, in which case the length goes as 0.
    const std::vector<LayoutCase> cases = {
        {"u is 8 bytes big-endian", [](RpcMessage& m) { return m.writeUlong(3); },
         "00 00 00 00 00 00 00 03"},
        {"ay absent carries the length only",
         [](RpcMessage& m) { return m.writeByteArray(nullptr, 5); }, "00 00 00 00 05"},
        {"ay empty is present with length 0",
         [](RpcMessage& m) { return m.writeByteArray(label, 0); }, "01 00 00 00 00"},
        {"s of C_InitToken null label is the null array",
         [](RpcMessage& m) { return m.writeSpaceString(nullptr, 32); }, "FF FF FF FF"},
        {"fy with a null buffer", [](RpcMessage& m) { return m.writeByteBuffer(nullptr, &length); },
         "01 00 00 00 14"},
        {"fy with a null length pointer",
         [](RpcMessage& m) { return m.writeByteBuffer(label, nullptr); }, "02 00 00 00 00"},
        {"fu with a null array sends 0",
         [](RpcMessage& m) { return m.writeUlongBuffer(nullptr, 9); }, "00 00 00 00"},
        {"aA ulong attribute is 8 little-endian bytes",
         [](RpcMessage& m) {
             // Count 1, type 0, the byte 1 for an available value, length 8, then the value as an
             // array with its own length 8. The number 3 starts with its low byte here, whereas a
             // plain `u` starts with the high byte. Mixing up the two orders would change every
             // numeric attribute.
             CK_ATTRIBUTE a{CKA_CLASS, &keyClass, sizeof keyClass};
             return m.writeAttributeArray(&a, 1);
         },
         "00000001 00000000 01 00000008 00000008 0300000000000000"},
        {"aA unavailable entry is type and a 0 byte",
         [](RpcMessage& m) {
             // Length and value are left out altogether, so a reader must look at the 0 byte
             // before it expects either.
             CK_ATTRIBUTE a{CKA_LABEL, label, CK_UNAVAILABLE_INFORMATION};
             return m.writeAttributeArray(&a, 1);
         },
         "00000001 00000003 00"},
        {"aA zero length with null value is the null array",
         [](RpcMessage& m) {
             // The value length is 0 and the array is null, so the two facts stay apart on the
             // wire: an empty value with a real pointer need not look the same.
             CK_ATTRIBUTE a{CKA_LABEL, nullptr, 0};
             return m.writeAttributeArray(&a, 1);
         },
         "00000001 00000003 01 00000000 FFFFFFFF"},
        {"aA CKA_VALUE_LEN is not converted",
         [](RpcMessage& m) {
             // The two bytes go out as they are, 00 10. A conversion to a ulong would have sent
             // eight bytes and both lengths as 8.
             unsigned char value[2] = {0x00, 0x10};
             CK_ATTRIBUTE a{CKA_VALUE_LEN, value, sizeof value};
             return m.writeAttributeArray(&a, 1);
         },
         "00000001 00000161 01 00000002 00000002 0010"},
        {"fA asks 8 bytes for a ulong attribute, 0 for a size query",
         [](RpcMessage& m) {
             // A template to be filled sends types and sizes but no values. The key type is a
             // ulong attribute and asks for 8 although the caller said 4. The label has a null
             // pointer, which makes it a size query, so its 30 is replaced by 0.
             CK_ATTRIBUTE a[2] = {{CKA_KEY_TYPE, nullptr, 4}, {CKA_LABEL, nullptr, 30}};
             return m.writeAttributeBuffer(a, 2);
         },
         "00000002 00000100 00000008 00000003 00000000"},
        {"M without parameter ends with the null array",
         [](RpcMessage& m) {
             CK_MECHANISM mech{CKM_SHA256_RSA_PKCS, nullptr, 0};
             return m.writeMechanism(&mech) == CKR_OK;
         },
         "00000040 FFFFFFFF"},
        {"M without parameter but a stray pointer still ends with the null array",
         [](RpcMessage& m) {
             // The length decides, not the pointer: with length 0 the IV is not sent even though
             // `iv` points to real bytes.
             CK_MECHANISM mech{CKM_SHA256_RSA_PKCS, iv, 0};
             return m.writeMechanism(&mech) == CKR_OK;
         },
         "00000040 FFFFFFFF"},
        {"M carries an IV as its bytes",
         [](RpcMessage& m) {
             // Mechanism 0x1082, length 4 and the bytes. The short IV is accepted because the
             // codec does not compare it with the cipher's block size.
             CK_MECHANISM mech{CKM_AES_CBC, iv, sizeof iv};
             return m.writeMechanism(&mech) == CKR_OK;
         },
         "00001082 00000004 01020304"},
        {"au with values",
         [](RpcMessage& m) {
             // The byte 1, the count 2, then 8 big-endian bytes for each number. The count is in
             // elements, not bytes.
             CK_ULONG slots[2] = {1, 7};
             return m.writeUlongArray(slots, 2);
         },
         "01 00000002 0000000000000001 0000000000000007"},
        {"version",
         [](RpcMessage& m) {
             // Major and minor take one byte each, so 40 appears as 0x28.
             return m.writeVersion(CK_VERSION{2, 40});
         },
         "02 28"},
    };
    ASSERT_FALSE(cases.empty());
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RpcMessage message;
        ASSERT_TRUE(message.init(rpcDefaultAllocator));
        ASSERT_TRUE(c.write(message));
        // The expected text passes through hexBytes and toHex as well, so the spacing in the table
        // is free and just the bytes are compared.
        EXPECT_EQ(hexOf(message), toHex(hexBytes(c.hex).data(), hexBytes(c.hex).size()));
    }
}

TEST(RpcCodecTest, PrepareWritesHeaderAndErrorResponseHasNoSignature) {
    RpcMessage message;
    ASSERT_TRUE(message.init(rpcDefaultAllocator));
    ASSERT_TRUE(rpcMessagePrepare(message, kRpcCall_C_GetInfo, kRpcRequest));
    // Call id 3, then a signature of length 0, since this request has no fields.
    EXPECT_EQ(hexOf(message), "00 00 00 03 00 00 00 00");
    // The same message is prepared again without a reset by the test. The expected bytes show that
    // the old header is replaced, not appended to. The signature is five letters, "ssuvv".
    ASSERT_TRUE(rpcMessagePrepare(message, kRpcCall_C_GetSlotInfo, kRpcResponse));
    EXPECT_EQ(hexOf(message), "00 00 00 05 00 00 00 05 73 73 75 76 76");
    // An error response uses call id 0 and an empty signature, followed by the result as an 8-byte
    // number, here 0xA0. Call 0 is how the receiver tells it from a normal answer.
    ASSERT_TRUE(rpcMessagePrepareError(message, CKR_PIN_INCORRECT));
    EXPECT_EQ(hexOf(message), "00 00 00 00 00 00 00 00 00 00 00 A0");
    // CKR_OK is no error and must not travel as one, or the receiver would take a success for a
    // failed call.
    EXPECT_FALSE(rpcMessagePrepareError(message, CKR_OK));
}

TEST(RpcCodecTest, ParseChecksHeaderAndLogsWhy) {
    struct ParseCase {
        const char* hex;
        int type;
        bool ok;
        const char* message;
    };
    // A header is a 4-byte call id and a signature array. Id 0 marks an error, which a response
    // may carry and a request may not. The accepted one has just four bytes after its header, so
    // parsing does not check the body. Id 0x44 = 68 is out of range. In the fifth case the
    // signature's length is cut to two bytes. Call 0x3E expects "uu", so neither "u" nor a null
    // signature matches.
    const std::vector<ParseCase> cases = {
        {"000000", kRpcResponse, false, "invalid message: couldn't read call identifier"},
        {"00000000 00000000 00000030", kRpcRequest, false,
         "invalid message: error code in request"},
        {"00000000 00000000 00000030", kRpcResponse, true, nullptr},
        {"00000044 00000000", kRpcResponse, false, "invalid message: bad call id: 68"},
        {"0000000B 0000", kRpcResponse, false, "invalid message: couldn't read signature"},
        {"0000003E 00000001 75", kRpcResponse, false, "invalid message: signature doesn't match"},
        {"0000003E FFFFFFFF", kRpcResponse, false, "invalid message: signature doesn't match"},
        {"0000003E 00000002 7575", kRpcResponse, true, nullptr},
        {"00000002 00000000", kRpcRequest, true, nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.hex);
        // Must be created before the message, because parsing and its logging happen in the
        // constructor of `Received`.
        LogCapture log;
        Received r(c.hex, c.type);
        EXPECT_EQ(r.parsed, c.ok);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(RpcCodecTest, BadCallIdLeavesCallIdZero) {
    Received r("00000044 00000000");
    EXPECT_FALSE(r.parsed);
    // The refused id is not kept. Ids serve as indexes into the call table, where 0x44 would lie
    // beyond the end.
    EXPECT_EQ(r.message.callId, 0u);
}

TEST(RpcCodecTest, ResponseUlongKeepsAllSixtyFourBits) {
    // CK_ULONG is 64 bits here, so the narrowing of the high half is a no-op.
    Received r("0000000B 00000001 75 00000001 00000002");
    // The body is one 8-byte number, high half 1 and low half 2, which gives 0x100000002. Losing
    // the high half would leave 2.
    ASSERT_TRUE(r.parsed);
    CK_ULONG value = 0;
    ASSERT_TRUE(r.message.readUlong(value));
    EXPECT_EQ(value, 0x100000002ul);
    // Nothing is left to read. The failure also marks the buffer, so a caller may read several
    // fields and look at the error state once at the end.
    EXPECT_FALSE(r.message.readUlong(value));
    EXPECT_TRUE(r.message.buffer.inError());
}

TEST(RpcCodecTest, SpacePaddedStringMustHaveTheFieldSize) {
    std::string description(126, '2');  // 63 bytes of 0x22
    LogCapture log;
    // The announced length 0x3F = 63 matches the 63 bytes present, so the array itself is well
    // formed. It is the comparison with the 64-byte field that fails.
    Received r("00000005 00000005 7373757676 0000003F" + description);
    ASSERT_TRUE(r.parsed);
    unsigned char field[64];
    // A short string is refused rather than padded, since the sender is expected to have padded it
    // to the full field.
    EXPECT_FALSE(r.message.readSpaceString(field, sizeof field));
    EXPECT_TRUE(log.has("invalid length space padded string received: 64 != 63"));

    // The same call with a two-byte field: the required length comes from the caller's buffer, not
    // from the call, and the padding spaces are kept.
    Received exact("00000005 00000005 7373757676 00000002 2020");
    unsigned char small[2] = {0, 0};
    EXPECT_TRUE(exact.message.readSpaceString(small, sizeof small));
    EXPECT_EQ(small[0], ' ');
}

TEST(RpcCodecTest, ByteArrayReaderHandlesQueriesAndSmallBuffers) {
    struct AyCase {
        const char* name;
        const char* field;
        bool withBuffer;
        CK_ULONG capacity;
        CK_RV rv;
        CK_ULONG length;
    };
    // Without a buffer the call is a size query, so both a bare length and real data give CKR_OK.
    // With a buffer, a bare length means that the data did not fit: 0x80 = 128 is reported and the
    // result is too small. The same holds when 5 bytes meet room for 4. A length the message
    // cannot back up is a device error and leaves the caller's length at 0.
    const std::vector<AyCase> cases = {
        {"length only, no buffer", "00 00000080", false, 0, CKR_OK, 128},
        {"length only, buffer given", "00 00000080", true, 4, CKR_BUFFER_TOO_SMALL, 128},
        {"data fits", "01 00000003 AABBCC", true, 4, CKR_OK, 3},
        {"data too long", "01 00000005 AABBCCDDEE", true, 4, CKR_BUFFER_TOO_SMALL, 5},
        {"data, no buffer", "01 00000003 AABBCC", false, 0, CKR_OK, 3},
        {"truncated", "01 00000005 AABB", true, 8, CKR_DEVICE_ERROR, 0},
        {"bad length", "01 7FFFFFFF", true, 8, CKR_DEVICE_ERROR, 0},
    };
    for (const AyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Received r(std::string("00000043 00000002 6179 ") + c.field);
        ASSERT_TRUE(r.parsed);
        // Four bytes are the most a successful case may use as capacity.
        unsigned char out[4] = {};
        CK_ULONG length = 0;
        EXPECT_EQ(r.message.readByteArray(c.withBuffer ? out : nullptr, c.capacity, &length), c.rv);
        EXPECT_EQ(length, c.length);
        // A success with a buffer is checked by its third byte, so a new case of that kind needs
        // at least three bytes, the third being 0xCC.
        if (c.rv == CKR_OK && c.withBuffer) {
            EXPECT_EQ(out[2], 0xCC);
        }
    }
}

TEST(RpcCodecTest, UlongArrayReaderReportsCountWhenTooSmall) {
    Received r("00000004 00000002 6175 01 00000002 0000000000000001 0000000000000002");
    ASSERT_TRUE(r.parsed);
    CK_ULONG slots[1] = {};
    CK_ULONG count = 1;
    // Two slots do not fit in an array of one. The needed count 2 is still reported, so the caller
    // can allocate and ask again.
    EXPECT_EQ(r.message.readUlongArray(slots, 1, &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2u);

    Received ok("00000004 00000002 6175 01 00000002 0000000000000001 0000000000000002");
    CK_ULONG two[2] = {};
    EXPECT_EQ(ok.message.readUlongArray(two, 2, &count), CKR_OK);
    EXPECT_EQ(two[1], 2u);

    // The leading 0 byte means that a count follows without numbers, the answer to a query with a
    // null array.
    Received query("00000004 00000002 6175 00 00000002");
    EXPECT_EQ(query.message.readUlongArray(nullptr, 0, &count), CKR_OK);
    EXPECT_EQ(count, 2u);
}

TEST(RpcCodecTest, AttributeValuesFillTheCallersTemplate) {
    CK_ULONG keyType = 0;
    unsigned char label[8] = {};
    // Each `ulValueLen` goes in as the room available and comes out as the length received. The
    // null pointer of the last entry makes it a size query.
    CK_ATTRIBUTE t[3] = {{CKA_KEY_TYPE, &keyType, sizeof keyType},
                         {CKA_LABEL, label, sizeof label},
                         {CKA_VALUE, nullptr, 0}};
    // key type 3 (little-endian), label "ab", value size query answered with 256.
    Received r(kAttributeResponse +
               "00000003 00000100 01 00000008 00000008 0300000000000000"
               "00000003 01 00000002 00000002 6162 00000011 01 00000100 FFFFFFFF"
               "0000000000000000");
    // The first entry's 8 little-endian bytes give key type 3. The second has 2 bytes for room of
    // 8. The third, type 0x11, carries length 0x100 = 256 with a null array. The last 8 bytes are
    // the daemon's result, 0, which the reader returns.
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.message.readAttributeValues(t, 3), CKR_OK);
    EXPECT_EQ(keyType, CKK_EC);
    EXPECT_EQ(t[0].ulValueLen, sizeof(CK_ULONG));
    EXPECT_EQ(t[1].ulValueLen, 2u);
    EXPECT_EQ(std::memcmp(label, "ab", 2), 0);
    EXPECT_EQ(t[2].ulValueLen, 256u);
}

TEST(RpcCodecTest, AttributeValuesTooSmallOrUnavailable) {
    unsigned char small[1] = {};
    unsigned char empty[4] = {};
    unsigned char id[4] = {};
    // The second entry has a real pointer with room 0. That is not a size query, which needs a
    // null pointer, so its 16 bytes count as not fitting.
    CK_ATTRIBUTE t[3] = {
        {CKA_LABEL, small, sizeof small}, {CKA_VALUE, empty, 0}, {CKA_ID, id, sizeof id}};
    // The label does not fit; the value exists but the caller gave no room; the id is sensitive.
    Received r(kAttributeResponse +
               "00000003 00000003 01 00000002 00000002 6162 00000011 01 00000010 FFFFFFFF"
               "00000102 00 0000000000000000");
    ASSERT_TRUE(r.parsed);
    // The trailing result on the wire is 0. The reader itself finds that the label's 2 bytes
    // exceed the room of 1, and its finding replaces the daemon's success.
    EXPECT_EQ(r.message.readAttributeValues(t, 3), CKR_BUFFER_TOO_SMALL);
    // Unlike readByteArray, an attribute that does not fit reports no needed size. Its length
    // becomes the unavailable marker, the same as for the sensitive id, so a caller has to query
    // the size separately.
    EXPECT_EQ(t[0].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    EXPECT_EQ(t[1].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    EXPECT_EQ(t[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);

    // The daemon's own result arrives with the filled template.
    CK_ATTRIBUTE one{CKA_ID, id, sizeof id};
    Received sensitive(kAttributeResponse + "00000001 00000102 00 0000000000000011");
    // All entries were read without a problem of the reader's own, so the daemon's 0x11 is passed
    // on unchanged.
    EXPECT_EQ(sensitive.message.readAttributeValues(&one, 1), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(one.ulValueLen, CK_UNAVAILABLE_INFORMATION);
}

TEST(RpcCodecTest, AttributeValuesRejectMalformedResponses) {
    struct BadCase {
        const char* body;
        const char* message;
    };
    // The template has one entry of type 3. In turn: two attributes are announced; the type is 0
    // instead of 3; the length says 4 while the array holds 2 bytes; the data ends where the array
    // should begin; the attribute is complete but no result follows.
    const std::vector<BadCase> cases = {
        {"00000002 00000003 00 00000000 00 0000000000000000",
         "received an attribute array with wrong number of attributes"},
        {"00000001 00000000 00 0000000000000000", "returned attributes in invalid order"},
        {"00000001 00000003 01 00000004 00000002 6162 0000000000000000",
         "attribute length does not match attribute data"},
        {"00000001 00000003 01 00000004", "failed reading byte array"},
        {"00000001 00000003 00", nullptr},  // the trailing result is missing
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.body);
        unsigned char label[8];
        CK_ATTRIBUTE t{CKA_LABEL, label, sizeof label};
        LogCapture log;
        Received r(kAttributeResponse + c.body);
        // The header is good in each case, so the refusal below comes from the body.
        ASSERT_TRUE(r.parsed);
        // Whatever is wrong with the answer, the caller gets the same code; the log carries the
        // reason.
        EXPECT_EQ(r.message.readAttributeValues(&t, 1), CKR_DEVICE_ERROR);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        }
    }
}

TEST(RpcCodecTest, RequestFieldsRoundTripThroughTheDaemonReaders) {
    CK_OBJECT_CLASS keyClass = CKO_SECRET_KEY;
    CK_BBOOL yes = CK_TRUE;
    unsigned char pin[4] = {'1', '2', '3', '4'};
    // Covers the three ways an entry can travel: a ulong that is converted, a single byte that is
    // copied, and an unavailable value that has no data.
    CK_ATTRIBUTE tmpl[3] = {{CKA_CLASS, &keyClass, sizeof keyClass},
                            {CKA_TOKEN, &yes, sizeof yes},
                            {CKA_LABEL, nullptr, CK_UNAVAILABLE_INFORMATION}};
    CK_ULONG outLength = 64;
    RpcMessage request;
    ASSERT_TRUE(request.init(rpcDefaultAllocator));
    // The signature describes the fields of C_CreateObject. The extra ones written later are not
    // part of it, which works because the header check compares the signature and does not look at
    // the body.
    ASSERT_TRUE(rpcMessagePrepare(request, kRpcCall_C_CreateObject, kRpcRequest));
    ASSERT_TRUE(request.writeUlong(42));
    ASSERT_TRUE(request.writeAttributeArray(tmpl, 3));
    // Extra fields of other kinds, read back in the same order.
    ASSERT_TRUE(request.writeByteArray(pin, sizeof pin));
    ASSERT_TRUE(request.writeByteBuffer(nullptr, &outLength));
    ASSERT_TRUE(request.writeAttributeBuffer(tmpl, 2));

    // The same message is now read as the daemon would. Parsing the header puts the read position
    // at the first field, and each reader moves it on, so the reads must keep the order of the
    // writes.
    ASSERT_TRUE(rpcMessageParse(request, kRpcRequest));
    CK_ULONG session = 0;
    ASSERT_TRUE(request.readUlong(session));
    EXPECT_EQ(session, 42u);
    RpcTemplate decoded;
    ASSERT_TRUE(request.readAttributeArray(decoded));
    ASSERT_EQ(decoded.count(), 3u);
    // The value crossed the wire with its low byte first and is again a native number here.
    EXPECT_EQ(*static_cast<CK_ULONG*>(decoded[0].pValue), CKO_SECRET_KEY);
    EXPECT_EQ(decoded[1].ulValueLen, 1u);
    EXPECT_EQ(decoded[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    RpcByteView view;
    ASSERT_TRUE(request.readByteArrayView(view));
    EXPECT_TRUE(view.present);
    // The view is a pointer and a length without a terminator, so the string must be built from
    // both.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data), view.length), "1234");
    RpcOutputBuffer output;
    ASSERT_TRUE(request.readByteBuffer(output));
    // The caller passed no buffer but did pass a length, so the two flags differ and the 64
    // survives.
    EXPECT_TRUE(output.bufferNull);
    EXPECT_FALSE(output.lengthNull);
    EXPECT_EQ(output.length, 64u);
    RpcTemplate buffers;
    ASSERT_TRUE(request.readAttributeBuffer(buffers));
    EXPECT_EQ(buffers[0].ulValueLen, sizeof(CK_ULONG));
    // A decoded buffer request gets real memory, so that the token has somewhere to write. The
    // sizes are those asked for: 8 for the ulong class, 1 for the token flag.
    EXPECT_NE(buffers[0].pValue, nullptr);
    EXPECT_EQ(buffers[1].ulValueLen, 1u);
    // Every byte was used. A reader that took too little from its field would leave the position
    // short of the end.
    EXPECT_EQ(request.parsed, request.buffer.used());
}

TEST(RpcCodecTest, DaemonAttributeResponseReadsBackIntoTheModuleTemplate) {
    // The daemon answers C_GetAttributeValue with the template its token filled.
    CK_ULONG modulusBits = 2048;
    unsigned char id[2] = {0xAB, 0xCD};
    // Plays the template after the token has worked on it: two values are filled in, the third was
    // withheld.
    CK_ATTRIBUTE filled[3] = {{CKA_MODULUS_BITS, &modulusBits, sizeof modulusBits},
                              {CKA_ID, id, sizeof id},
                              {CKA_VALUE, nullptr, CK_UNAVAILABLE_INFORMATION}};
    RpcMessage response;
    ASSERT_TRUE(response.init(rpcDefaultAllocator));
    ASSERT_TRUE(rpcMessagePrepare(response, kRpcCall_C_GetAttributeValue, kRpcResponse));
    // A response uses the same array layout as a request, followed by the token's result as a
    // separate number. Leaving the result out would make the module's reader fail.
    ASSERT_TRUE(response.writeAttributeArray(filled, 3));
    ASSERT_TRUE(response.writeUlong(CKR_ATTRIBUTE_SENSITIVE));
    ASSERT_TRUE(rpcMessageParse(response, kRpcResponse));

    CK_ULONG bits = 0;
    unsigned char gotId[4] = {};
    unsigned char value[4] = {};
    // The module's own template has the same types in the same order, which the reader insists on.
    // Its buffers may be larger than the values, as with the 4-byte id.
    CK_ATTRIBUTE t[3] = {{CKA_MODULUS_BITS, &bits, sizeof bits},
                         {CKA_ID, gotId, sizeof gotId},
                         {CKA_VALUE, value, sizeof value}};
    // The result reports the withheld value, yet the other two entries are delivered, so a caller
    // can still use them.
    EXPECT_EQ(response.readAttributeValues(t, 3), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(bits, 2048u);
    EXPECT_EQ(t[1].ulValueLen, 2u);
    EXPECT_EQ(gotId[1], 0xCD);
    EXPECT_EQ(t[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);
}

TEST(RpcCodecTest, AttributeBuffersShareOneTotalCap) {
    struct CapCase {
        const char* name;
        uint32_t count;
        uint32_t each;                  // buffer length asked for by every entry
        std::optional<uint64_t> limit;  // none: the reader's default
        bool ok;
        size_t entries;  // entries taken when the read ends
    };
    constexpr uint32_t k9MiB = 9 * 1024 * 1024;
    // 100 * 10 = 1000 reaches the limit and is allowed; the 101st buffer would make 1010. Entries
    // of size 0 pass even under a limit of 0. For the default, one 9 MiB buffer is taken and a
    // second, 18 MiB together, is not, so the cap applies to the sum and not to single buffers.
    const std::vector<CapCase> cases = {
        {"many small buffers exactly at the limit", 100, 10, 1000, true, 100},
        {"one more small buffer passes the limit", 101, 10, 1000, false, 100},
        {"size queries allocate nothing", 1000, 0, 0, true, 1000},
        {"one buffer alone above the default", 1, 0xFFFFFFFF, std::nullopt, false, 0},
        {"two buffers each below the default, together above", 2, k9MiB, std::nullopt, false, 1},
    };
    ASSERT_FALSE(cases.empty());
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        RpcMessage request;
        ASSERT_TRUE(request.init(rpcDefaultAllocator));
        // Written by hand, without a header: the count, then type and size for each entry. This
        // allows sizes and counts that the regular writer would need a matching template for.
        request.buffer.addUint32(c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            request.buffer.addUint32(CKA_LABEL);
            request.buffer.addUint32(c.each);
        }
        RpcTemplate buffers;
        // This tests whether a limit is given, not its value, so a limit of 0 is passed on as a
        // real limit.
        const bool read = c.limit ? request.readAttributeBuffer(buffers, *c.limit)
                                  : request.readAttributeBuffer(buffers);
        EXPECT_EQ(read, c.ok);
        // A refusal also marks the message as broken, so the daemon cannot go on reading from the
        // middle of the array.
        EXPECT_EQ(request.buffer.inError(), !c.ok);
        // A refused read stops before the buffer that would pass the cap.
        EXPECT_EQ(buffers.count(), c.entries);
    }
}

// An allocator that refuses to grow past a limit, to see the failure count.
void* limitedAllocator(void* data, size_t size) {
    // 128 lets a buffer double once from 64 and refuses the next step.
    if (size > 128) {
        return nullptr;
    }
    return rpcDefaultAllocator(data, size);
}

TEST(RpcCodecTest, BufferGrowsByTheRuleAndCountsRefusals) {
    RpcBuffer buffer;
    ASSERT_TRUE(buffer.init(0, rpcDefaultAllocator));
    // Asking for 0 still allocates 64 bytes, the start of the sizes below.
    EXPECT_EQ(buffer.allocated(), 64u);
    std::vector<unsigned char> bytes(64, 0x5A);
    ASSERT_TRUE(buffer.addRaw(bytes.data(), 64));  // R = 64 is not below 64: doubled
    EXPECT_EQ(buffer.allocated(), 128u);
    std::vector<unsigned char> many(300, 1);
    ASSERT_TRUE(buffer.addRaw(many.data(), many.size()));  // R = 364 > 256: 256 + 364
    // 64 used + 300 new = 364 needed. Doubling 128 gives 256, which is too little, so the needed
    // size is added on top: 256 + 364 = 620.
    EXPECT_EQ(buffer.allocated(), 620u);

    RpcBuffer limited;
    ASSERT_TRUE(limited.init(0, limitedAllocator));
    EXPECT_TRUE(limited.addRaw(bytes.data(), 64));
    // This would need 620 bytes. The refusal is counted and the 64 bytes already stored stay in
    // use, so a failed append loses no earlier data.
    EXPECT_FALSE(limited.addRaw(many.data(), many.size()));
    EXPECT_EQ(limited.failures, 1);
    EXPECT_EQ(limited.used(), 64u);
    // A reset clears the error and the content but keeps the 128 bytes allocated, so a reused
    // message need not grow again. The first byte was 0x5A and reads 0 afterwards.
    limited.reset();
    EXPECT_FALSE(limited.inError());
    EXPECT_EQ(limited.used(), 0u);
    EXPECT_EQ(limited.allocated(), 128u);
    EXPECT_EQ(limited.data()[0], 0);
}

TEST(RpcCodecTest, ByteArrayLengthLimits) {
    RpcBuffer buffer;
    ASSERT_TRUE(buffer.init(0, rpcDefaultAllocator));
    unsigned char byte = 0;
    // There is one byte behind the pointer, so the length has to be refused before anything is
    // copied.
    EXPECT_FALSE(buffer.addByteArray(&byte, 0x7FFFFFFF));
    EXPECT_EQ(buffer.failures, 1);

    // The first two lengths are too large in themselves; the third announces 2 bytes where one
    // follows. FFFFFFFF is left out because it stands for the null array.
    for (const char* hex : {"7FFFFFFF", "80000000", "00000002 01"}) {
        SCOPED_TRACE(hex);
        RpcBuffer in;
        std::vector<unsigned char> wire = hexBytes(hex);
        in.addRaw(wire.data(), wire.size());
        uint64_t offset = 0;
        const unsigned char* data = nullptr;
        uint64_t length = 0;
        EXPECT_FALSE(in.getByteArray(offset, data, length));
        EXPECT_TRUE(in.inError());
    }
}

TEST(RpcCodecTest, FrameHeaderIsBigEndian) {
    unsigned char header[kRpcFrameHeaderSize];
    // Four different bytes, so any swapped order would show. The same bytes are then read back to
    // check that both directions agree.
    rpcFrameHeader(0x01020304, header);
    EXPECT_EQ(toHex(header, sizeof header), "01 02 03 04");
    EXPECT_EQ(rpcFrameLength(header), 0x01020304u);
}

TEST(RpcCodecTest, CallTableRowsMatchTheirIds) {
    for (uint32_t id = 0; id < kRpcCallCount; ++id) {
        // The table is indexed directly by call id. A row out of place would give a call the name
        // and signatures of another.
        EXPECT_EQ(kRpcCallTable[id].id, id);
    }
    EXPECT_STREQ(kRpcCallTable[kRpcCall_C_WaitForSlotEvent].name, "C_WaitForSlotEvent");
    // Pins the number itself, because it is what travels in the header and both ends must agree on
    // it.
    EXPECT_EQ(kRpcCall_C_WaitForSlotEvent, 10u);
    // The letters follow the fields of CK_TOKEN_INFO: four padded strings, eleven numbers
    // beginning with the flags, two versions and the time string.
    EXPECT_STREQ(kRpcCallTable[kRpcCall_C_GetTokenInfo].response, "ssssuuuuuuuuuuuvvs");
    EXPECT_STREQ(kRpcCallTable[kRpcCall_C_GenerateRandom].request, "ufy");
}

}  // namespace
}  // namespace hsmproxy

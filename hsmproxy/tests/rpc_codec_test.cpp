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

using test::hex_bytes;
using test::log_capture;
using test::to_hex;

std::string hex_of(const rpc_message& message) {
    return to_hex(message.buffer.data(), message.buffer.used());
}

// A received message holding `hex`, parsed as `type`.
struct received {
    explicit received(const std::string& hex, int type = RPC_RESPONSE) {
        message.init(rpc_default_allocator);
        std::vector<unsigned char> bytes = hex_bytes(hex);
        message.buffer.add_raw(bytes.data(), bytes.size());
        parsed = rpc_message_parse(message, type);
    }
    rpc_message message;
    bool parsed = false;
};

// C_GetAttributeValue response header: call 27 (0x1B), signature "aAu".
const std::string kAttributeResponse = "0000001B 00000003 614175";

struct layout_case {
    const char* name;
    std::function<bool(rpc_message&)> write;
    const char* hex;
};

TEST(RpcCodecTest, WritersProduceTheWireLayouts) {
    static CK_ULONG key_class = CKO_PRIVATE_KEY;
    static unsigned char label[3] = {'k', 'e', 'y'};
    static unsigned char iv[4] = {1, 2, 3, 4};
    static CK_ULONG length = 20;
    const std::vector<layout_case> cases = {
        {"u is 8 bytes big-endian", [](rpc_message& m) { return m.write_ulong(3); },
         "00 00 00 00 00 00 00 03"},
        {"ay absent carries the length only",
         [](rpc_message& m) { return m.write_byte_array(nullptr, 5); }, "00 00 00 00 05"},
        {"ay empty is present with length 0",
         [](rpc_message& m) { return m.write_byte_array(label, 0); }, "01 00 00 00 00"},
        {"s of C_InitToken null label is the null array",
         [](rpc_message& m) { return m.write_space_string(nullptr, 32); }, "FF FF FF FF"},
        {"fy with a null buffer",
         [](rpc_message& m) { return m.write_byte_buffer(nullptr, &length); }, "01 00 00 00 14"},
        {"fy with a null length pointer",
         [](rpc_message& m) { return m.write_byte_buffer(label, nullptr); }, "02 00 00 00 00"},
        {"fu with a null array sends 0",
         [](rpc_message& m) { return m.write_ulong_buffer(nullptr, 9); }, "00 00 00 00"},
        {"aA ulong attribute is 8 little-endian bytes",
         [](rpc_message& m) {
             CK_ATTRIBUTE a{CKA_CLASS, &key_class, sizeof key_class};
             return m.write_attribute_array(&a, 1);
         },
         "00000001 00000000 01 00000008 00000008 0300000000000000"},
        {"aA unavailable entry is type and a 0 byte",
         [](rpc_message& m) {
             CK_ATTRIBUTE a{CKA_LABEL, label, CK_UNAVAILABLE_INFORMATION};
             return m.write_attribute_array(&a, 1);
         },
         "00000001 00000003 00"},
        {"aA zero length with null value is the null array",
         [](rpc_message& m) {
             CK_ATTRIBUTE a{CKA_LABEL, nullptr, 0};
             return m.write_attribute_array(&a, 1);
         },
         "00000001 00000003 01 00000000 FFFFFFFF"},
        {"aA CKA_VALUE_LEN is not converted",
         [](rpc_message& m) {
             unsigned char value[2] = {0x00, 0x10};
             CK_ATTRIBUTE a{CKA_VALUE_LEN, value, sizeof value};
             return m.write_attribute_array(&a, 1);
         },
         "00000001 00000161 01 00000002 00000002 0010"},
        {"fA asks 8 bytes for a ulong attribute, 0 for a size query",
         [](rpc_message& m) {
             CK_ATTRIBUTE a[2] = {{CKA_KEY_TYPE, nullptr, 4}, {CKA_LABEL, nullptr, 30}};
             return m.write_attribute_buffer(a, 2);
         },
         "00000002 00000100 00000008 00000003 00000000"},
        {"M without parameter ends with the null array",
         [](rpc_message& m) {
             CK_MECHANISM mech{CKM_SHA256_RSA_PKCS, nullptr, 0};
             return m.write_mechanism(&mech) == CKR_OK;
         },
         "00000040 FFFFFFFF"},
        {"M without parameter but a stray pointer still ends with the null array",
         [](rpc_message& m) {
             CK_MECHANISM mech{CKM_SHA256_RSA_PKCS, iv, 0};
             return m.write_mechanism(&mech) == CKR_OK;
         },
         "00000040 FFFFFFFF"},
        {"M carries an IV as its bytes",
         [](rpc_message& m) {
             CK_MECHANISM mech{CKM_AES_CBC, iv, sizeof iv};
             return m.write_mechanism(&mech) == CKR_OK;
         },
         "00001082 00000004 01020304"},
        {"au with values",
         [](rpc_message& m) {
             CK_ULONG slots[2] = {1, 7};
             return m.write_ulong_array(slots, 2);
         },
         "01 00000002 0000000000000001 0000000000000007"},
        {"version",
         [](rpc_message& m) {
             return m.write_version(CK_VERSION{2, 40});
         },
         "02 28"},
    };
    ASSERT_FALSE(cases.empty());
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.name);
        rpc_message message;
        ASSERT_TRUE(message.init(rpc_default_allocator));
        ASSERT_TRUE(c.write(message));
        EXPECT_EQ(hex_of(message), to_hex(hex_bytes(c.hex).data(), hex_bytes(c.hex).size()));
    }
}

TEST(RpcCodecTest, PrepareWritesHeaderAndErrorResponseHasNoSignature) {
    rpc_message message;
    ASSERT_TRUE(message.init(rpc_default_allocator));
    ASSERT_TRUE(rpc_message_prepare(message, RPC_CALL_C_GetInfo, RPC_REQUEST));
    EXPECT_EQ(hex_of(message), "00 00 00 03 00 00 00 00");
    ASSERT_TRUE(rpc_message_prepare(message, RPC_CALL_C_GetSlotInfo, RPC_RESPONSE));
    EXPECT_EQ(hex_of(message), "00 00 00 05 00 00 00 05 73 73 75 76 76");
    ASSERT_TRUE(rpc_message_prepare_error(message, CKR_PIN_INCORRECT));
    EXPECT_EQ(hex_of(message), "00 00 00 00 00 00 00 00 00 00 00 A0");
    EXPECT_FALSE(rpc_message_prepare_error(message, CKR_OK));
}

TEST(RpcCodecTest, ParseChecksHeaderAndLogsWhy) {
    struct parse_case {
        const char* hex;
        int type;
        bool ok;
        const char* message;
    };
    const std::vector<parse_case> cases = {
        {"000000", RPC_RESPONSE, false, "invalid message: couldn't read call identifier"},
        {"00000000 00000000 00000030", RPC_REQUEST, false,
         "invalid message: error code in request"},
        {"00000000 00000000 00000030", RPC_RESPONSE, true, nullptr},
        {"00000044 00000000", RPC_RESPONSE, false, "invalid message: bad call id: 68"},
        {"0000000B 0000", RPC_RESPONSE, false, "invalid message: couldn't read signature"},
        {"0000003E 00000001 75", RPC_RESPONSE, false, "invalid message: signature doesn't match"},
        {"0000003E FFFFFFFF", RPC_RESPONSE, false, "invalid message: signature doesn't match"},
        {"0000003E 00000002 7575", RPC_RESPONSE, true, nullptr},
        {"00000002 00000000", RPC_REQUEST, true, nullptr},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.hex);
        log_capture log;
        received r(c.hex, c.type);
        EXPECT_EQ(r.parsed, c.ok);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(RpcCodecTest, BadCallIdLeavesCallIdZero) {
    received r("00000044 00000000");
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.message.call_id, 0u);
}

TEST(RpcCodecTest, ResponseUlongKeepsAllSixtyFourBits) {
    // CK_ULONG is 64 bits here, so the narrowing of the high half is a no-op.
    received r("0000000B 00000001 75 00000001 00000002");
    ASSERT_TRUE(r.parsed);
    CK_ULONG value = 0;
    ASSERT_TRUE(r.message.read_ulong(value));
    EXPECT_EQ(value, 0x100000002ul);
    EXPECT_FALSE(r.message.read_ulong(value));
    EXPECT_TRUE(r.message.buffer.in_error());
}

TEST(RpcCodecTest, SpacePaddedStringMustHaveTheFieldSize) {
    std::string description(126, '2');  // 63 bytes of 0x22
    log_capture log;
    received r("00000005 00000005 7373757676 0000003F" + description);
    ASSERT_TRUE(r.parsed);
    unsigned char field[64];
    EXPECT_FALSE(r.message.read_space_string(field, sizeof field));
    EXPECT_TRUE(log.has("invalid length space padded string received: 64 != 63"));

    received exact("00000005 00000005 7373757676 00000002 2020");
    unsigned char small[2] = {0, 0};
    EXPECT_TRUE(exact.message.read_space_string(small, sizeof small));
    EXPECT_EQ(small[0], ' ');
}

TEST(RpcCodecTest, ByteArrayReaderHandlesQueriesAndSmallBuffers) {
    struct ay_case {
        const char* name;
        const char* field;
        bool with_buffer;
        CK_ULONG capacity;
        CK_RV rv;
        CK_ULONG length;
    };
    const std::vector<ay_case> cases = {
        {"length only, no buffer", "00 00000080", false, 0, CKR_OK, 128},
        {"length only, buffer given", "00 00000080", true, 4, CKR_BUFFER_TOO_SMALL, 128},
        {"data fits", "01 00000003 AABBCC", true, 4, CKR_OK, 3},
        {"data too long", "01 00000005 AABBCCDDEE", true, 4, CKR_BUFFER_TOO_SMALL, 5},
        {"data, no buffer", "01 00000003 AABBCC", false, 0, CKR_OK, 3},
        {"truncated", "01 00000005 AABB", true, 8, CKR_DEVICE_ERROR, 0},
        {"bad length", "01 7FFFFFFF", true, 8, CKR_DEVICE_ERROR, 0},
    };
    for (const ay_case& c : cases) {
        SCOPED_TRACE(c.name);
        received r(std::string("00000043 00000002 6179 ") + c.field);
        ASSERT_TRUE(r.parsed);
        unsigned char out[4] = {};
        CK_ULONG length = 0;
        EXPECT_EQ(r.message.read_byte_array(c.with_buffer ? out : nullptr, c.capacity, &length),
                  c.rv);
        EXPECT_EQ(length, c.length);
        if (c.rv == CKR_OK && c.with_buffer) {
            EXPECT_EQ(out[2], 0xCC);
        }
    }
}

TEST(RpcCodecTest, UlongArrayReaderReportsCountWhenTooSmall) {
    received r("00000004 00000002 6175 01 00000002 0000000000000001 0000000000000002");
    ASSERT_TRUE(r.parsed);
    CK_ULONG slots[1] = {};
    CK_ULONG count = 1;
    EXPECT_EQ(r.message.read_ulong_array(slots, 1, &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2u);

    received ok("00000004 00000002 6175 01 00000002 0000000000000001 0000000000000002");
    CK_ULONG two[2] = {};
    EXPECT_EQ(ok.message.read_ulong_array(two, 2, &count), CKR_OK);
    EXPECT_EQ(two[1], 2u);

    received query("00000004 00000002 6175 00 00000002");
    EXPECT_EQ(query.message.read_ulong_array(nullptr, 0, &count), CKR_OK);
    EXPECT_EQ(count, 2u);
}

TEST(RpcCodecTest, AttributeValuesFillTheCallersTemplate) {
    CK_ULONG key_type = 0;
    unsigned char label[8] = {};
    CK_ATTRIBUTE t[3] = {{CKA_KEY_TYPE, &key_type, sizeof key_type},
                         {CKA_LABEL, label, sizeof label},
                         {CKA_VALUE, nullptr, 0}};
    // key type 3 (little-endian), label "ab", value size query answered with 256.
    received r(kAttributeResponse +
               "00000003 00000100 01 00000008 00000008 0300000000000000"
               "00000003 01 00000002 00000002 6162 00000011 01 00000100 FFFFFFFF"
               "0000000000000000");
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.message.read_attribute_values(t, 3), CKR_OK);
    EXPECT_EQ(key_type, CKK_EC);
    EXPECT_EQ(t[0].ulValueLen, sizeof(CK_ULONG));
    EXPECT_EQ(t[1].ulValueLen, 2u);
    EXPECT_EQ(std::memcmp(label, "ab", 2), 0);
    EXPECT_EQ(t[2].ulValueLen, 256u);
}

TEST(RpcCodecTest, AttributeValuesTooSmallOrUnavailable) {
    unsigned char small[1] = {};
    unsigned char empty[4] = {};
    unsigned char id[4] = {};
    CK_ATTRIBUTE t[3] = {
        {CKA_LABEL, small, sizeof small}, {CKA_VALUE, empty, 0}, {CKA_ID, id, sizeof id}};
    // The label does not fit; the value exists but the caller gave no room; the id is sensitive.
    received r(kAttributeResponse +
               "00000003 00000003 01 00000002 00000002 6162 00000011 01 00000010 FFFFFFFF"
               "00000102 00 0000000000000000");
    ASSERT_TRUE(r.parsed);
    EXPECT_EQ(r.message.read_attribute_values(t, 3), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(t[0].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    EXPECT_EQ(t[1].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    EXPECT_EQ(t[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);

    // The daemon's own result arrives with the filled template.
    CK_ATTRIBUTE one{CKA_ID, id, sizeof id};
    received sensitive(kAttributeResponse + "00000001 00000102 00 0000000000000011");
    EXPECT_EQ(sensitive.message.read_attribute_values(&one, 1), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(one.ulValueLen, CK_UNAVAILABLE_INFORMATION);
}

TEST(RpcCodecTest, AttributeValuesRejectMalformedResponses) {
    struct bad_case {
        const char* body;
        const char* message;
    };
    const std::vector<bad_case> cases = {
        {"00000002 00000003 00 00000000 00 0000000000000000",
         "received an attribute array with wrong number of attributes"},
        {"00000001 00000000 00 0000000000000000", "returned attributes in invalid order"},
        {"00000001 00000003 01 00000004 00000002 6162 0000000000000000",
         "attribute length does not match attribute data"},
        {"00000001 00000003 01 00000004", "failed reading byte array"},
        {"00000001 00000003 00", nullptr},  // the trailing result is missing
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.body);
        unsigned char label[8];
        CK_ATTRIBUTE t{CKA_LABEL, label, sizeof label};
        log_capture log;
        received r(kAttributeResponse + c.body);
        ASSERT_TRUE(r.parsed);
        EXPECT_EQ(r.message.read_attribute_values(&t, 1), CKR_DEVICE_ERROR);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.has(c.message));
        }
    }
}

TEST(RpcCodecTest, RequestFieldsRoundTripThroughTheDaemonReaders) {
    CK_OBJECT_CLASS key_class = CKO_SECRET_KEY;
    CK_BBOOL yes = CK_TRUE;
    unsigned char pin[4] = {'1', '2', '3', '4'};
    CK_ATTRIBUTE tmpl[3] = {{CKA_CLASS, &key_class, sizeof key_class},
                            {CKA_TOKEN, &yes, sizeof yes},
                            {CKA_LABEL, nullptr, CK_UNAVAILABLE_INFORMATION}};
    CK_ULONG out_length = 64;
    rpc_message request;
    ASSERT_TRUE(request.init(rpc_default_allocator));
    ASSERT_TRUE(rpc_message_prepare(request, RPC_CALL_C_CreateObject, RPC_REQUEST));
    ASSERT_TRUE(request.write_ulong(42));
    ASSERT_TRUE(request.write_attribute_array(tmpl, 3));
    // Extra fields of other kinds, read back in the same order.
    ASSERT_TRUE(request.write_byte_array(pin, sizeof pin));
    ASSERT_TRUE(request.write_byte_buffer(nullptr, &out_length));
    ASSERT_TRUE(request.write_attribute_buffer(tmpl, 2));

    ASSERT_TRUE(rpc_message_parse(request, RPC_REQUEST));
    CK_ULONG session = 0;
    ASSERT_TRUE(request.read_ulong(session));
    EXPECT_EQ(session, 42u);
    rpc_template decoded;
    ASSERT_TRUE(request.read_attribute_array(decoded));
    ASSERT_EQ(decoded.count(), 3u);
    EXPECT_EQ(*static_cast<CK_ULONG*>(decoded[0].pValue), CKO_SECRET_KEY);
    EXPECT_EQ(decoded[1].ulValueLen, 1u);
    EXPECT_EQ(decoded[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);
    rpc_byte_view view;
    ASSERT_TRUE(request.read_byte_array_view(view));
    EXPECT_TRUE(view.present);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data), view.length), "1234");
    rpc_output_buffer output;
    ASSERT_TRUE(request.read_byte_buffer(output));
    EXPECT_TRUE(output.buffer_null);
    EXPECT_FALSE(output.length_null);
    EXPECT_EQ(output.length, 64u);
    rpc_template buffers;
    ASSERT_TRUE(request.read_attribute_buffer(buffers));
    EXPECT_EQ(buffers[0].ulValueLen, sizeof(CK_ULONG));
    EXPECT_NE(buffers[0].pValue, nullptr);
    EXPECT_EQ(buffers[1].ulValueLen, 1u);
    EXPECT_EQ(request.parsed, request.buffer.used());
}

TEST(RpcCodecTest, DaemonAttributeResponseReadsBackIntoTheModuleTemplate) {
    // The daemon answers C_GetAttributeValue with the template its token filled.
    CK_ULONG modulus_bits = 2048;
    unsigned char id[2] = {0xAB, 0xCD};
    CK_ATTRIBUTE filled[3] = {{CKA_MODULUS_BITS, &modulus_bits, sizeof modulus_bits},
                              {CKA_ID, id, sizeof id},
                              {CKA_VALUE, nullptr, CK_UNAVAILABLE_INFORMATION}};
    rpc_message response;
    ASSERT_TRUE(response.init(rpc_default_allocator));
    ASSERT_TRUE(rpc_message_prepare(response, RPC_CALL_C_GetAttributeValue, RPC_RESPONSE));
    ASSERT_TRUE(response.write_attribute_array(filled, 3));
    ASSERT_TRUE(response.write_ulong(CKR_ATTRIBUTE_SENSITIVE));
    ASSERT_TRUE(rpc_message_parse(response, RPC_RESPONSE));

    CK_ULONG bits = 0;
    unsigned char got_id[4] = {};
    unsigned char value[4] = {};
    CK_ATTRIBUTE t[3] = {{CKA_MODULUS_BITS, &bits, sizeof bits},
                         {CKA_ID, got_id, sizeof got_id},
                         {CKA_VALUE, value, sizeof value}};
    EXPECT_EQ(response.read_attribute_values(t, 3), CKR_ATTRIBUTE_SENSITIVE);
    EXPECT_EQ(bits, 2048u);
    EXPECT_EQ(t[1].ulValueLen, 2u);
    EXPECT_EQ(got_id[1], 0xCD);
    EXPECT_EQ(t[2].ulValueLen, CK_UNAVAILABLE_INFORMATION);
}

TEST(RpcCodecTest, AttributeBuffersShareOneTotalCap) {
    struct cap_case {
        const char* name;
        uint32_t count;
        uint32_t each;                  // buffer length asked for by every entry
        std::optional<uint64_t> limit;  // none: the reader's default
        bool ok;
        size_t entries;  // entries taken when the read ends
    };
    constexpr uint32_t k9MiB = 9 * 1024 * 1024;
    const std::vector<cap_case> cases = {
        {"many small buffers exactly at the limit", 100, 10, 1000, true, 100},
        {"one more small buffer passes the limit", 101, 10, 1000, false, 100},
        {"size queries allocate nothing", 1000, 0, 0, true, 1000},
        {"one buffer alone above the default", 1, 0xFFFFFFFF, std::nullopt, false, 0},
        {"two buffers each below the default, together above", 2, k9MiB, std::nullopt, false, 1},
    };
    ASSERT_FALSE(cases.empty());
    for (const cap_case& c : cases) {
        SCOPED_TRACE(c.name);
        rpc_message request;
        ASSERT_TRUE(request.init(rpc_default_allocator));
        request.buffer.add_uint32(c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            request.buffer.add_uint32(CKA_LABEL);
            request.buffer.add_uint32(c.each);
        }
        rpc_template buffers;
        const bool read = c.limit ? request.read_attribute_buffer(buffers, *c.limit)
                                  : request.read_attribute_buffer(buffers);
        EXPECT_EQ(read, c.ok);
        EXPECT_EQ(request.buffer.in_error(), !c.ok);
        // A refused read stops before the buffer that would pass the cap.
        EXPECT_EQ(buffers.count(), c.entries);
    }
}

// An allocator that refuses to grow past a limit, to see the failure count.
void* limited_allocator(void* data, size_t size) {
    if (size > 128) {
        return nullptr;
    }
    return rpc_default_allocator(data, size);
}

TEST(RpcCodecTest, BufferGrowsByTheRuleAndCountsRefusals) {
    rpc_buffer buffer;
    ASSERT_TRUE(buffer.init(0, rpc_default_allocator));
    EXPECT_EQ(buffer.allocated(), 64u);
    std::vector<unsigned char> bytes(64, 0x5A);
    ASSERT_TRUE(buffer.add_raw(bytes.data(), 64));  // R = 64 is not below 64: doubled
    EXPECT_EQ(buffer.allocated(), 128u);
    std::vector<unsigned char> many(300, 1);
    ASSERT_TRUE(buffer.add_raw(many.data(), many.size()));  // R = 364 > 256: 256 + 364
    EXPECT_EQ(buffer.allocated(), 620u);

    rpc_buffer limited;
    ASSERT_TRUE(limited.init(0, limited_allocator));
    EXPECT_TRUE(limited.add_raw(bytes.data(), 64));
    EXPECT_FALSE(limited.add_raw(many.data(), many.size()));
    EXPECT_EQ(limited.failures, 1);
    EXPECT_EQ(limited.used(), 64u);
    limited.reset();
    EXPECT_FALSE(limited.in_error());
    EXPECT_EQ(limited.used(), 0u);
    EXPECT_EQ(limited.allocated(), 128u);
    EXPECT_EQ(limited.data()[0], 0);
}

TEST(RpcCodecTest, ByteArrayLengthLimits) {
    rpc_buffer buffer;
    ASSERT_TRUE(buffer.init(0, rpc_default_allocator));
    unsigned char byte = 0;
    EXPECT_FALSE(buffer.add_byte_array(&byte, 0x7FFFFFFF));
    EXPECT_EQ(buffer.failures, 1);

    for (const char* hex : {"7FFFFFFF", "80000000", "00000002 01"}) {
        SCOPED_TRACE(hex);
        rpc_buffer in;
        std::vector<unsigned char> wire = hex_bytes(hex);
        in.add_raw(wire.data(), wire.size());
        uint64_t offset = 0;
        const unsigned char* data = nullptr;
        uint64_t length = 0;
        EXPECT_FALSE(in.get_byte_array(offset, data, length));
        EXPECT_TRUE(in.in_error());
    }
}

TEST(RpcCodecTest, FrameHeaderIsBigEndian) {
    unsigned char header[kRpcFrameHeaderSize];
    rpc_frame_header(0x01020304, header);
    EXPECT_EQ(to_hex(header, sizeof header), "01 02 03 04");
    EXPECT_EQ(rpc_frame_length(header), 0x01020304u);
}

TEST(RpcCodecTest, CallTableRowsMatchTheirIds) {
    for (uint32_t id = 0; id < kRpcCallCount; ++id) {
        EXPECT_EQ(rpc_call_table[id].id, id);
    }
    EXPECT_STREQ(rpc_call_table[RPC_CALL_C_WaitForSlotEvent].name, "C_WaitForSlotEvent");
    EXPECT_EQ(RPC_CALL_C_WaitForSlotEvent, 10u);
    EXPECT_STREQ(rpc_call_table[RPC_CALL_C_GetTokenInfo].response, "ssssuuuuuuuuuuuvvs");
    EXPECT_STREQ(rpc_call_table[RPC_CALL_C_GenerateRandom].request, "ufy");
}

}  // namespace
}  // namespace hsmproxy

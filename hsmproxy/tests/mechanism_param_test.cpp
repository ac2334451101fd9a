// Mechanism parameters travel in a portable form and come back as this platform's structures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hsmproxy/rpc/message.h"
#include "test_support.h"

namespace hsmproxy {
namespace {

using test::hexBytes;
using test::toHex;

// Writes the mechanism as an `M` field, reads it back as the daemon does.
CK_RV roundTrip(const CK_MECHANISM& mechanism, RpcMechanism& decoded, std::string* wire = nullptr) {
    // No header is prepared here, so the buffer holds the mechanism field alone and `wire` can be
    // compared from its first byte.
    RpcMessage message;
    if (!message.init(rpcDefaultAllocator)) {
        return CKR_HOST_MEMORY;
    }
    CK_RV rv = message.writeMechanism(&mechanism);
    if (rv != CKR_OK) {
        // Checked in the helper so that each refusal the tests expect is also tested for
        // leftovers. A half-written field would shift whatever is written after it. It has to be
        // EXPECT, since gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(message.buffer.used(), 0u) << "a refused mechanism writes nothing";
        return rv;
    }
    if (wire != nullptr) {
        *wire = toHex(message.buffer.data(), message.buffer.used());
    }
    return message.readMechanism(decoded);
}

TEST(MechanismParamTest, StructuresRoundTrip) {
    unsigned char label[5] = {'l', 'a', 'b', 'e', 'l'};
    unsigned char iv[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    unsigned char aad[3] = {0xA, 0xA, 0xD};
    // As long as an uncompressed P-256 point: the 0x04 prefix and two 32-byte coordinates. Bytes
    // after the second are zero, which is enough because the codec moves the point without doing
    // curve arithmetic.
    unsigned char point[65] = {0x04, 0x11};

    {
        SCOPED_TRACE("RSA-PSS");
        CK_RSA_PKCS_PSS_PARAMS pss{CKM_SHA256, CKG_MGF1_SHA256, 32};
        CK_MECHANISM m{CKM_SHA256_RSA_PKCS_PSS, &pss, sizeof pss};
        RpcMechanism decoded;
        std::string wire;
        ASSERT_EQ(roundTrip(m, decoded, &wire), CKR_OK);
        // Mechanism 0x43, then the parameter length 0x18 = 24, then three 8-byte big-endian
        // numbers: hash 0x250, mask function 2, salt length 0x20 = 32. That makes 4 + 4 + 24 = 32
        // bytes, the count given to toHex. The length is that of the portable form, which need not
        // equal `sizeof pss` on every platform.
        EXPECT_EQ(wire, toHex(hexBytes("00000043 00000018 0000000000000250 0000000000000002"
                                       "0000000000000020")
                                  .data(),
                              32));
        const auto* p = static_cast<CK_RSA_PKCS_PSS_PARAMS*>(decoded.get()->pParameter);
        ASSERT_EQ(decoded.get()->ulParameterLen, sizeof pss);
        EXPECT_EQ(p->hashAlg, CKM_SHA256);
        EXPECT_EQ(p->mgf, CKG_MGF1_SHA256);
        EXPECT_EQ(p->sLen, 32u);
    }
    // The label is reached through a pointer inside the structure, so its bytes must travel too.
    // Without one, the decoded structure must hold a null pointer and length 0, not a pointer to
    // an empty area.
    for (bool withLabel : {true, false}) {
        SCOPED_TRACE(withLabel ? "RSA-OAEP with label" : "RSA-OAEP without label");
        CK_RSA_PKCS_OAEP_PARAMS oaep{CKM_SHA256, CKG_MGF1_SHA256, CKZ_DATA_SPECIFIED,
                                     withLabel ? label : nullptr, withLabel ? sizeof label : 0};
        CK_MECHANISM m{CKM_RSA_PKCS_OAEP, &oaep, sizeof oaep};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        const auto* p = static_cast<CK_RSA_PKCS_OAEP_PARAMS*>(decoded.get()->pParameter);
        EXPECT_EQ(p->hashAlg, CKM_SHA256);
        EXPECT_EQ(p->source, CKZ_DATA_SPECIFIED);
        if (withLabel) {
            ASSERT_EQ(p->ulSourceDataLen, sizeof label);
            EXPECT_EQ(std::memcmp(p->pSourceData, label, sizeof label), 0);
        } else {
            EXPECT_EQ(p->pSourceData, nullptr);
            EXPECT_EQ(p->ulSourceDataLen, 0u);
        }
    }
    {
        SCOPED_TRACE("AES-GCM");
        // Two separate pointers with their lengths, plus two plain numbers. The bit count 96 is 12
        // * 8, but it is a field of its own and must come back even though the byte length already
        // implies it.
        CK_GCM_PARAMS gcm{iv, sizeof iv, 96, aad, sizeof aad, 128};
        CK_MECHANISM m{CKM_AES_GCM, &gcm, sizeof gcm};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        const auto* p = static_cast<CK_GCM_PARAMS*>(decoded.get()->pParameter);
        ASSERT_EQ(p->ulIvLen, sizeof iv);
        EXPECT_EQ(std::memcmp(p->pIv, iv, sizeof iv), 0);
        EXPECT_EQ(p->ulIvBits, 96u);
        ASSERT_EQ(p->ulAADLen, sizeof aad);
        EXPECT_EQ(p->pAAD[2], 0xD);
        EXPECT_EQ(p->ulTagBits, 128u);
    }
    {
        SCOPED_TRACE("ECDH1 derive");
        // The length comes before its pointer in this structure, the reverse of the GCM one. The
        // absent shared data and the 65-byte point also check that an empty part does not swallow
        // the part after it.
        CK_ECDH1_DERIVE_PARAMS ecdh{CKD_NULL, 0, nullptr, sizeof point, point};
        CK_MECHANISM m{CKM_ECDH1_DERIVE, &ecdh, sizeof ecdh};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        const auto* p = static_cast<CK_ECDH1_DERIVE_PARAMS*>(decoded.get()->pParameter);
        EXPECT_EQ(p->kdf, CKD_NULL);
        EXPECT_EQ(p->pSharedData, nullptr);
        ASSERT_EQ(p->ulPublicDataLen, sizeof point);
        EXPECT_EQ(p->pPublicData[1], 0x11);
    }
    {
        SCOPED_TRACE("AES-CTR");
        // The counter block is an array inside the structure, not a pointer. Its first and last
        // bytes are set so that a shifted or shortened copy would show.
        CK_AES_CTR_PARAMS ctr{128, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
        CK_MECHANISM m{CKM_AES_CTR, &ctr, sizeof ctr};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        const auto* p = static_cast<CK_AES_CTR_PARAMS*>(decoded.get()->pParameter);
        EXPECT_EQ(p->ulCounterBits, 128u);
        EXPECT_EQ(std::memcmp(p->cb, ctr.cb, sizeof ctr.cb), 0);
    }
    {
        SCOPED_TRACE("IV as bytes");
        // For this mechanism the parameter is the IV itself, with no structure around it. Twelve
        // bytes are not a full AES block, yet they come back unchanged: the codec keeps the given
        // length and leaves its meaning to others.
        CK_MECHANISM m{CKM_AES_CBC_PAD, iv, sizeof iv};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        ASSERT_EQ(decoded.get()->ulParameterLen, sizeof iv);
        EXPECT_EQ(std::memcmp(decoded.get()->pParameter, iv, sizeof iv), 0);
    }
    {
        SCOPED_TRACE("no parameter");
        CK_MECHANISM m{CKM_ECDSA, nullptr, 0};
        RpcMechanism decoded;
        ASSERT_EQ(roundTrip(m, decoded), CKR_OK);
        EXPECT_EQ(decoded.get()->mechanism, CKM_ECDSA);
        EXPECT_EQ(decoded.get()->pParameter, nullptr);
    }
}

TEST(MechanismParamTest, ParametersThatCannotTravelAreRefused) {
    CK_RSA_PKCS_PSS_PARAMS pss{CKM_SHA256, CKG_MGF1_SHA256, 32};
    unsigned char opaque[8] = {};
    CK_GCM_PARAMS gcm{nullptr, 12, 96, nullptr, 0, 128};  // claims an IV it does not have
    // The second entry is one byte short of the structure, so its fields may not be read at all.
    // The last two pair a null pointer with a non-zero length, once inside a structure and once as
    // the whole parameter.
    const std::vector<CK_MECHANISM> refused = {
        {CKM_VENDOR_DEFINED | 1, opaque, sizeof opaque},  // form unknown
        {CKM_RSA_PKCS_PSS, &pss, sizeof pss - 1},         // not the structure's size
        {CKM_AES_GCM, &gcm, sizeof gcm},
        {CKM_AES_CBC, nullptr, 16},
    };
    for (const CK_MECHANISM& m : refused) {
        SCOPED_TRACE(m.mechanism);
        RpcMechanism decoded;
        EXPECT_EQ(roundTrip(m, decoded), CKR_MECHANISM_PARAM_INVALID);
    }
    // A missing mechanism is the caller's mistake rather than a bad parameter, hence the different
    // code. It needs its own message because roundTrip takes a reference and cannot pass null.
    RpcMessage message;
    ASSERT_TRUE(message.init(rpcDefaultAllocator));
    EXPECT_EQ(message.writeMechanism(nullptr), CKR_ARGUMENTS_BAD);
}

TEST(MechanismParamTest, MalformedEncodingsAreRefusedByTheDaemon) {
    struct BadCase {
        CK_MECHANISM_TYPE type;
        const char* hex;
    };
    // These are parameter bytes alone, without mechanism number or length. PSS needs exactly 24
    // bytes, so 16 and 25 both fail. The OAEP entry announces a label of 9 bytes and supplies one.
    // The vendor type has no known form, whatever its bytes.
    const std::vector<BadCase> cases = {
        {CKM_RSA_PKCS_PSS, "0000000000000250 0000000000000002"},                      // short
        {CKM_RSA_PKCS_PSS, "0000000000000250 0000000000000002 0000000000000020 00"},  // long
        {CKM_RSA_PKCS_OAEP, "0000000000000250 0000000000000002 0000000000000001 00000009 00"},
        {CKM_VENDOR_DEFINED, "00"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.hex);
        std::vector<unsigned char> bytes = hexBytes(c.hex);
        RpcMechanism decoded;
        EXPECT_EQ(decoded.decode(c.type, bytes.data(), bytes.size()), CKR_MECHANISM_PARAM_INVALID);
        // After a refusal the parameter pointer is null, so a caller cannot pick up a partly
        // filled structure.
        EXPECT_EQ(decoded.get()->pParameter, nullptr);
    }
}

}  // namespace
}  // namespace hsmproxy

// ECDH P-256 key agreement of the session login: both ends agree, bad peer keys are refused.
#include "pkicore/keyagreement.h"
#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Makes one side with its own key pair. The curve must be set in the parameters first, because
// initialize refuses parameters without one.
TLyXEvpDH makeEnd() {
    TLyX509GenParams params;
    EXPECT_EQ(params.setNamedCurve(kLyXDHParamP256, getDHNamedCurveID(kLyXDHParamP256)), kResultOk);
    TLyXEvpDH end;
    EXPECT_EQ(end.initialize(params), kResultOk);
    return end;
}

// The length goes in as the buffer's capacity and comes back as the bytes written, so the vector
// is cut to the real key afterwards.
Bytes publicKey(const TLyXEvpDH& end) {
    Bytes der(kLyXMaxDERPubKey);
    std::size_t length = der.size();
    EXPECT_EQ(end.getSelfDERPubKey(der.data(), &length), kResultOk);
    der.resize(length);
    return der;
}

TEST(KeyAgreement, BothEndsDeriveTheSameWorkKey) {
    const TLyXEvpDH client = makeEnd();
    const TLyXEvpDH server = makeEnd();
    EXPECT_EQ(client.algID(), kLyXDHParamP256);
    const Bytes clientKey = publicKey(client);
    const Bytes serverKey = publicKey(server);
    EXPECT_LE(clientKey.size(), kLyXMaxDERPubKey);
    // 26 bytes of DER header plus the 65-byte point: one format byte, then 32 bytes each for x and
    // y.
    EXPECT_EQ(clientKey.size(), 91u);  // SubjectPublicKeyInfo with the uncompressed P-256 point

    TCSBaseKey onClient;
    TCSBaseKey onServer;
    // Each side combines its own private key with the other's public key, which is why only the
    // DER keys cross over and the two work keys must match.
    ASSERT_EQ(client.getDERDerivedGOSTKey(serverKey.data(), serverKey.size(), onClient), kResultOk);
    ASSERT_EQ(server.getDERDerivedGOSTKey(clientKey.data(), clientKey.size(), onServer), kResultOk);
    EXPECT_EQ(onClient.length(), kLyXWorkKeyLength);
    EXPECT_TRUE(onClient == onServer);

    // A third party's key gives another work key.
    const TLyXEvpDH other = makeEnd();
    const Bytes otherKey = publicKey(other);
    TCSBaseKey withOther;
    ASSERT_EQ(client.getDERDerivedGOSTKey(otherKey.data(), otherKey.size(), withOther), kResultOk);
    EXPECT_FALSE(withOther == onClient);
}

TEST(KeyAgreement, RefusesBadPeerKeys) {
    const TLyXEvpDH client = makeEnd();
    const Bytes good = publicKey(makeEnd());

    Bytes offCurve = good;
    offCurve.back() ^= 0x01;  // last byte of the point's y: no longer on the curve
    Bytes wrongTag = good;
    // 0x30 is the DER tag of a SEQUENCE, 0x31 that of a SET.
    wrongTag[0] = 0x31;
    Bytes trailing = good;
    // The key itself is intact here; it must be refused because the decoder has to use up the
    // whole input.
    trailing.push_back(0);
    const Bytes truncated(good.begin(), good.end() - 5);
    // One byte over the limit. This content is not a valid key either, so the separate error code
    // shows that length is checked before decoding.
    Bytes oversize(kLyXMaxDERPubKey + 1, 0x30);

    struct Case {
        const char* name;
        // A reference, not a copy: the key variables above must outlive the table.
        const Bytes& key;
        TResult expected;
    };
    const Case cases[] = {
        {"point off the curve", offCurve, kLyXBadPeerKey},
        {"not a SEQUENCE", wrongTag, kLyXBadPeerKey},
        {"trailing byte", trailing, kLyXBadPeerKey},
        {"truncated", truncated, kLyXBadPeerKey},
        {"257 bytes", oversize, kLyXPeerKeyTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 32> key{};
        EXPECT_EQ(client.getDERDerivedGOSTKey(c.key.data(), c.key.size(), key.data(), key.size()),
                  c.expected);
    }

    // A key of another curve is refused as well.
    TLyX509GenParams p384;
    // The curve is given directly by its OpenSSL number, so an id outside the known list is
    // accepted here. A P-384 key takes 120 bytes, well below the limit, so it is refused for its
    // curve and not for its size.
    ASSERT_EQ(p384.setNamedCurve(9999, NID_secp384r1), kResultOk);
    TLyXEvpDH otherCurve;
    ASSERT_EQ(otherCurve.initialize(p384), kResultOk);
    const Bytes foreign = publicKey(otherCurve);
    TCSBaseKey key;
    EXPECT_EQ(client.getDERDerivedGOSTKey(foreign.data(), foreign.size(), key), kLyXBadPeerKey);
    // A refused peer key must leave no key material in the output.
    EXPECT_TRUE(key.empty());
}

TEST(KeyAgreement, ParametersAndBuffers) {
    // An unknown curve id maps to 0, which setNamedCurve refuses. The parameters then stay without
    // a curve, so initialize fails with the same code and the object remains uninitialized.
    EXPECT_EQ(getDHNamedCurveID(1071), 0);
    TLyX509GenParams params;
    EXPECT_EQ(params.setNamedCurve(1071, getDHNamedCurveID(1071)), kLyXUnknownCurve);
    TLyXEvpDH end;
    EXPECT_EQ(end.initialize(params), kLyXUnknownCurve);
    EXPECT_EQ(end.algID(), 0);
    std::size_t length = 256;
    std::array<std::uint8_t, 256> buffer{};
    EXPECT_EQ(end.getSelfDERPubKey(buffer.data(), &length), kLyXNotInitialized);

    const TLyXEvpDH ready = makeEnd();
    length = 10;
    EXPECT_EQ(ready.getSelfDERPubKey(buffer.data(), &length), kLyXBufferTooSmall);
    // When the buffer is too small, length returns the size needed, so a caller can retry with 91
    // bytes.
    EXPECT_EQ(length, 91u);
    const Bytes peer = publicKey(makeEnd());
    // The output buffer must hold a full work key; 16 bytes are refused rather than filled with a
    // shortened key.
    EXPECT_EQ(ready.getDERDerivedGOSTKey(peer.data(), peer.size(), buffer.data(), 16),
              kLyXBadParameter);
}

}  // namespace

#include "pkicore/keyagreement.h"

#include "hkdf.h"
#include "ossl_util.h"
#include "pkicore/corecodes.h"
#include "pkicore/lyxcodes.h"

#include <openssl/obj_mac.h>

#include <array>
#include <utility>

namespace {

constexpr char kWorkKeyInfo[] = "LyX-work-key";

}  // namespace

int getDHNamedCurveID(int paramId) {
    switch (paramId) {
        case kLyXDHParamP256:
            return NID_X9_62_prime256v1;
        default:
            return 0;
    }
}

TResult TLyX509GenParams::setNamedCurve(int paramId, int curveNid) {
    if (curveNid == 0 || OBJ_nid2sn(curveNid) == nullptr) {
        return kLyXUnknownCurve;
    }
    paramId_ = paramId;
    curveNid_ = curveNid;
    return kResultOk;
}

TResult TLyXEvpDH::initialize(const TLyX509GenParams& params) {
    keyPair_.reset();
    paramId_ = 0;
    if (params.curveNid() == 0) {
        return kLyXUnknownCurve;
    }
    pkicore::EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr));
    EVP_PKEY* generated = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx.get(), params.curveNid()) <= 0 ||
        EVP_PKEY_keygen(ctx.get(), &generated) <= 0) {
        return kLyXCryptoFailure;
    }
    keyPair_.reset(generated);
    paramId_ = params.paramId();
    return kResultOk;
}

TResult TLyXEvpDH::getSelfDERPubKey(void* buffer, std::size_t* length) const {
    if (length == nullptr) {
        return kLyXBadParameter;
    }
    if (!keyPair_) {
        return kLyXNotInitialized;
    }
    const int needed = i2d_PUBKEY(keyPair_.get(), nullptr);
    if (needed <= 0 || static_cast<std::size_t>(needed) > kLyXMaxDERPubKey) {
        return kLyXCryptoFailure;
    }
    if (buffer == nullptr || *length < static_cast<std::size_t>(needed)) {
        *length = static_cast<std::size_t>(needed);
        return kLyXBufferTooSmall;
    }
    auto* cursor = static_cast<unsigned char*>(buffer);
    if (i2d_PUBKEY(keyPair_.get(), &cursor) != needed) {
        return kLyXCryptoFailure;
    }
    *length = static_cast<std::size_t>(needed);
    return kResultOk;
}

TResult TLyXEvpDH::getSelfDERPubKey(TCSBaseKey& key) const {
    std::array<std::uint8_t, kLyXMaxDERPubKey> buffer{};
    std::size_t length = buffer.size();
    const TResult rc = getSelfDERPubKey(buffer.data(), &length);
    if (rc == kResultOk) {
        key.assign(buffer.data(), length);
    }
    return rc;
}

TResult TLyXEvpDH::getDERDerivedGOSTKey(const void* peerDer, std::size_t peerLength, void* key,
                                        std::size_t keyLength) const {
    if (peerLength > kLyXMaxDERPubKey) {
        return kLyXPeerKeyTooLong;
    }
    if (peerDer == nullptr || peerLength == 0 || key == nullptr || keyLength != kLyXWorkKeyLength) {
        return kLyXBadParameter;
    }
    if (!keyPair_) {
        return kLyXNotInitialized;
    }
    pkicore::EvpPkeyPtr peer =
        pkicore::decodeWholeDer<pkicore::EvpPkeyPtr>(d2i_PUBKEY, peerDer, peerLength);
    if (!peer || EVP_PKEY_get_base_id(peer.get()) != EVP_PKEY_EC ||
        EVP_PKEY_parameters_eq(peer.get(), keyPair_.get()) != 1) {
        return kLyXBadPeerKey;
    }
    pkicore::EvpPkeyCtxPtr check(EVP_PKEY_CTX_new(peer.get(), nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        return kLyXBadPeerKey;
    }

    pkicore::EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new(keyPair_.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0) {
        return kLyXKeyDerivation;
    }
    if (EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 1) <= 0) {
        return kLyXBadPeerKey;
    }
    std::array<std::uint8_t, 66> secret{};
    std::size_t secretLength = secret.size();
    TResult rc = kLyXKeyDerivation;
    if (EVP_PKEY_derive(ctx.get(), secret.data(), &secretLength) > 0) {
        rc = pkicore::hkdfSha256(secret.data(), secretLength, kWorkKeyInfo,
                                 static_cast<std::uint8_t*>(key), keyLength);
    }
    OPENSSL_cleanse(secret.data(), secret.size());
    return rc;
}

TResult TLyXEvpDH::getDERDerivedGOSTKey(const void* peerDer, std::size_t peerLength,
                                        TCSBaseKey& key) const {
    TCSBaseKey derived(nullptr, kLyXWorkKeyLength);
    const TResult rc = getDERDerivedGOSTKey(peerDer, peerLength, derived.data(), derived.length());
    if (rc == kResultOk) {
        key = std::move(derived);
    }
    return rc;
}

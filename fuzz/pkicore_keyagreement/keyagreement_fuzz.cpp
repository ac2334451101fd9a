// Takes the input as the peer's DER public key and checks that a key is agreed only for a key of
// our curve, that both forms of the call agree, and that the peer key written again in DER gives
// the same work key.
#include "fuzzcheck.h"

#include <pkicore/corecodes.h>
#include <pkicore/keyagreement.h>
#include <pkicore/lyxcodes.h>

#include <openssl/x509.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using pkifuzz::require;

namespace {

std::unique_ptr<TLyXEvpDH> g_self;

// The same key as OpenSSL writes it, empty when it does not decode.
std::vector<std::uint8_t> reencoded(const std::uint8_t* data, std::size_t size) {
    const unsigned char* cursor = data;
    pkicore::EvpPkeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(size)));
    if (!key) {
        return {};
    }
    unsigned char* buffer = nullptr;
    const int length = i2d_PUBKEY(key.get(), &buffer);
    std::vector<std::uint8_t> der(buffer, buffer + (length > 0 ? length : 0));
    OPENSSL_free(buffer);
    return der;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_self = std::make_unique<TLyXEvpDH>();
    TLyX509GenParams params;
    require(params.setNamedCurve(kLyXDHParamP256, getDHNamedCurveID(kLyXDHParamP256)) == kResultOk);
    require(g_self->initialize(params) == kResultOk);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TLyXEvpDH& self = *g_self;
    std::array<std::uint8_t, kLyXWorkKeyLength> workKey{};
    const TResult status = self.getDERDerivedGOSTKey(data, size, workKey.data(), workKey.size());
    TCSBaseKey asObject;
    require(self.getDERDerivedGOSTKey(data, size, asObject) == status);
    if (size > kLyXMaxDERPubKey) {
        require(status == kLyXPeerKeyTooLong);
        return 0;
    }
    if (status != kResultOk) {
        require(status == kLyXBadPeerKey || (size == 0 && status == kLyXBadParameter));
        return 0;
    }
    require(asObject == TCSBaseKey(workKey.data(), workKey.size()));

    const std::vector<std::uint8_t> rewritten = reencoded(data, size);
    require(!rewritten.empty());
    std::array<std::uint8_t, kLyXWorkKeyLength> again{};
    require(self.getDERDerivedGOSTKey(rewritten.data(), rewritten.size(), again.data(),
                                      again.size()) == kResultOk);
    require(again == workKey);
    return 0;
}

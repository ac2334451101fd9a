#include "hkdf.h"

#include "pkicore/corecodes.h"
#include "pkicore/osslptr.h"

#include <openssl/kdf.h>

namespace pkicore {

TResult hkdfSha256(const std::uint8_t* secret, std::size_t secretLength, std::string_view info,
                   std::uint8_t* out, std::size_t outLength) {
    EvpPkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret, static_cast<int>(secretLength)) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(info.data()),
                                    static_cast<int>(info.size())) <= 0) {
        return kLyXKeyDerivation;
    }
    std::size_t length = outLength;
    if (EVP_PKEY_derive(ctx.get(), out, &length) <= 0 || length != outLength) {
        return kLyXKeyDerivation;
    }
    return kResultOk;
}

}  // namespace pkicore

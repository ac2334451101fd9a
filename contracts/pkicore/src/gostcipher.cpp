#include "pkicore/gostcipher.h"

#include "hkdf.h"
#include "pkicore/corecodes.h"
#include "pkicore/keyagreement.h"
#include "pkicore/lyxcodes.h"

#include <gcrypt.h>
#include <openssl/crypto.h>

#include <array>
#include <mutex>

namespace {

constexpr char kSboxParamZ[] = "1.2.643.7.1.2.5.1.1";

bool libgcryptReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // Initialise the library only if the application has not: it may own the settings.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
                return;
            }
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        ready = true;
    });
    return ready;
}

const char* channelInfo(TLyXChannel channel) {
    return channel == TLyXChannel::clientToServer ? "LyX-c2s" : "LyX-s2c";
}

}  // namespace

struct TLyXG28147Verdan::Cipher {
    gcry_cipher_hd_t handle = nullptr;
    bool encrypt = true;

    ~Cipher() {
        if (handle != nullptr) {
            gcry_cipher_close(handle);  // libgcrypt wipes the key schedule
        }
    }
};

TLyXG28147Verdan::TLyXG28147Verdan() = default;
TLyXG28147Verdan::~TLyXG28147Verdan() = default;

int TLyXG28147Verdan::algID() const {
    return cipher_ ? kLyXAlgG28147 : 0;
}

TResult TLyXG28147Verdan::init(int algId, const TCSBaseKey& workKey, int direction,
                               const std::uint8_t* gamma, TLyXChannel channel) {
    cipher_.reset();
    if (algId != kLyXAlgG28147) {
        return kLyXUnknownAlgorithm;
    }
    if (workKey.length() != kLyXWorkKeyLength) {
        return kLyXBadParameter;
    }
    std::array<std::uint8_t, 32> key{};
    TResult rc = pkicore::hkdfSha256(workKey.data(), workKey.length(), channelInfo(channel),
                                     key.data(), key.size());
    if (rc == kResultOk) {
        rc = initRaw(key.data(), direction, gamma);
    }
    OPENSSL_cleanse(key.data(), key.size());
    return rc;
}

TResult TLyXG28147Verdan::initRaw(const std::uint8_t key[32], int direction,
                                  const std::uint8_t* gamma) {
    cipher_.reset();
    if (key == nullptr || gamma == nullptr ||
        (direction != kLyXEncrypt && direction != kLyXDecrypt)) {
        return kLyXBadParameter;
    }
    if (!libgcryptReady()) {
        return kLyXCipherFailure;
    }
    auto cipher = std::make_unique<Cipher>();
    cipher->encrypt = direction == kLyXEncrypt;
    if (gcry_cipher_open(&cipher->handle, GCRY_CIPHER_GOST28147_MESH, GCRY_CIPHER_MODE_CFB, 0) ||
        gcry_cipher_setkey(cipher->handle, key, 32) ||
        gcry_cipher_ctl(cipher->handle, GCRYCTL_SET_SBOX, const_cast<char*>(kSboxParamZ), 0) ||
        gcry_cipher_setiv(cipher->handle, gamma, kLyXGammaLength)) {
        return kLyXCipherFailure;
    }
    cipher_ = std::move(cipher);
    return kResultOk;
}

TResult TLyXG28147Verdan::transform(void* data, std::size_t length) {
    if (!cipher_) {
        return kLyXNotInitialized;
    }
    if (length % kLyXCipherBlock != 0) {
        return kLyXNotWholeBlocks;
    }
    if (length == 0) {
        return kResultOk;
    }
    if (data == nullptr) {
        return kLyXBadParameter;
    }
    const gcry_error_t error = cipher_->encrypt
                                   ? gcry_cipher_encrypt(cipher_->handle, data, length, nullptr, 0)
                                   : gcry_cipher_decrypt(cipher_->handle, data, length, nullptr, 0);
    return error ? kLyXCipherFailure : kResultOk;
}

std::unique_ptr<TLyXVerdan> LyX_CreateVerdan(int algId) {
    if (algId == kLyXAlgG28147) {
        return std::make_unique<TLyXG28147Verdan>();
    }
    return nullptr;
}

// The session cipher objects of the secure connection (one per direction of a session).
//
// Algorithm 1066 = GOST 28147-89 in CFB-64 mode with CryptoPro key meshing every 1024 bytes
// (RFC 4357), S-box set id-tc26-gost-28147-param-Z (1.2.643.7.1.2.5.1.1), IV = the 8-byte gamma.
// The state (feedback and meshing counter) runs on from call to call, so a direction's frames
// form one continuous stream: both ends must transform every frame of a direction, in order.
//
// The two directions never share a keystream: init derives the object's own key from the work
// key, HKDF-SHA256 (empty salt) with info "LyX-c2s" for the client-to-server direction and
// "LyX-s2c" for server-to-client.
#pragma once

#include "pkicore/basekey.h"

#include <baselib/result.h>

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int kLyXAlgG28147 = 1066;
constexpr std::size_t kLyXGammaLength = 8;
constexpr std::size_t kLyXCipherBlock = 8;

// Which way the object's frames travel (selects the direction key).
enum class TLyXChannel { clientToServer, serverToClient };

// What init's direction argument means.
constexpr int kLyXDecrypt = 0;
constexpr int kLyXEncrypt = 1;

class TLyXVerdan {
  public:
    virtual ~TLyXVerdan() = default;

    // algId: the algorithm number; workKey: the 32-byte work key of the session; direction:
    // kLyXEncrypt or kLyXDecrypt; gamma: 8 bytes. Restarts the stream. kLyXUnknownAlgorithm for
    // an algorithm this object does not run, kLyXBadParameter for a key, direction or gamma
    // that is not as described.
    virtual TResult init(int algId, const TCSBaseKey& workKey, int direction,
                         const std::uint8_t* gamma, TLyXChannel channel) = 0;
    // Encrypts or decrypts (as init chose) length bytes in place; length must be a multiple of
    // 8 (kLyXNotWholeBlocks, nothing changed). kLyXNotInitialized before init.
    virtual TResult transform(void* data, std::size_t length) = 0;
    // The algorithm number after init, 0 before.
    virtual int algID() const = 0;
    bool ready() const { return algID() != 0; }
};

// GOST 28147-89 on libgcrypt.
class TLyXG28147Verdan : public TLyXVerdan {
  public:
    TLyXG28147Verdan();
    ~TLyXG28147Verdan() override;
    TLyXG28147Verdan(const TLyXG28147Verdan&) = delete;
    TLyXG28147Verdan& operator=(const TLyXG28147Verdan&) = delete;

    TResult init(int algId, const TCSBaseKey& workKey, int direction, const std::uint8_t* gamma,
                 TLyXChannel channel) override;
    TResult transform(void* data, std::size_t length) override;
    int algID() const override;

    // The cipher itself, with the key used as given (no direction key): for tests against
    // published vectors and other implementations.
    TResult initRaw(const std::uint8_t key[32], int direction, const std::uint8_t* gamma);

  private:
    struct Cipher;
    std::unique_ptr<Cipher> cipher_;
};

// A cipher object for an algorithm number, or null when the library has none.
std::unique_ptr<TLyXVerdan> LyX_CreateVerdan(int algId);

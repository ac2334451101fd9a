// The records of the session login: the login record sent with cmLogin and cmLogout, and the
// signed key-agreement block of the handshake (cmAuthRequest / cmAuthResponce). Packed,
// little-endian, as they travel.
#pragma once

#include <cstddef>
#include <cstdint>

#include <baselib/result.h>
#include <baselib/types.h>
#include <pkicore/basekey.h>
#include <pkicore/lyxsign.h>

#include "securelink/securelink_export.h"

// Login options (the client's choice, carried in the login record).
constexpr std::uint32_t kLoginOptionNoInactivityCheck = 0x01;  // the server never drops it idle
constexpr std::uint32_t kLoginOptionSkipServerCheck = 0x10;    // server signature not verified

// Diffie-Hellman parameter identifier of the handshake (pkicore's numbering: ECDH on P-256).
constexpr std::uint16_t kAutificateDHParamId = 1070;
constexpr std::size_t kAutificatePubKeyCapacity = 256;
constexpr std::size_t kAutificateGammaLength = 8;

// The 16-bit revision that clients send and servers answer with by default, from the library's
// version.
SECURELINK_EXPORT std::uint16_t securelinkRevision();

#pragma pack(push, 1)

struct SECURELINK_EXPORT TCClientLoginInfo {
    static constexpr std::size_t kClientNameLength = 127;
    static constexpr std::size_t kComputerNameLength = 63;

    char clientName[128];
    char computerName[64];
    std::uint8_t reserved[62];
    std::uint16_t clientRevision;
    std::uint16_t profileId;
    std::uint32_t loginOptions;
    std::uint64_t userId;

    // All zero but the client revision.
    TCClientLoginInfo();
    // Also the name (cut to 127 bytes), the computer name of the system, the flags as login
    // options, and the user identifier from its two 32-bit halves.
    TCClientLoginInfo(const char* name, std::uint32_t flags, std::uint32_t userLow,
                      std::uint32_t userHigh);

    // Copy into their fields, cut on a UTF-8 character boundary, zero-terminated.
    void setClientName(const char* name);
    void setComputerName(const char* name);
    // The name fields as texts, even when a peer left them unterminated.
    TCString getClientName() const;
    TCString getComputerName() const;
};
static_assert(sizeof(TCClientLoginInfo) == 270);
static_assert(offsetof(TCClientLoginInfo, computerName) == 128);
static_assert(offsetof(TCClientLoginInfo, clientRevision) == 254);
static_assert(offsetof(TCClientLoginInfo, profileId) == 256);
static_assert(offsetof(TCClientLoginInfo, loginOptions) == 258);
static_assert(offsetof(TCClientLoginInfo, userId) == 262);

struct SECURELINK_EXPORT TLyXAutificateData {
    std::uint16_t dhParamId;
    std::uint8_t gamma[kAutificateGammaLength];
    std::uint16_t pubKeyLength;
    std::uint8_t pubKey[kAutificatePubKeyCapacity];

    TLyXAutificateData() { clear(); }
    // Zeroes the block and sets the identifier 1070.
    void clear();
    // Copies the key (kLyXBadParameter above 256 bytes: nothing changed) and the identifier.
    TResult setPubKey(const TCSBaseKey& key, std::uint16_t paramId);
    // The key; kSrvErrBadAuthData when the length a peer gave is above 256 (nothing copied).
    TResult getPubKey(TCSBaseKey& key) const;
};
static_assert(sizeof(TLyXAutificateData) == 268);
static_assert(offsetof(TLyXAutificateData, gamma) == 2);
static_assert(offsetof(TLyXAutificateData, pubKeyLength) == 10);
static_assert(offsetof(TLyXAutificateData, pubKey) == 12);

#pragma pack(pop)

// The block followed by its signature. On a stream: the 268 bytes as they are, then the
// signature record as the signature object writes it.
class SECURELINK_EXPORT TLyXAutificateInfo {
  public:
    TLyXAutificateData data;
    TLyXSign sign;

    void clear();
    // kSrvErrWrite when the stream does not take it (or the signature is empty).
    TResult writeTo(TCMemoryIOStream& stream) const;
    // kSrvErrRead for a short block or a signature record that does not read.
    TResult readFrom(TCMemoryIOStream& stream);
};

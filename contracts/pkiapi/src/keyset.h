// The content of a key container in memory: current keys with their certificates, new keys
// waiting for their certificates with their signed requests, and the other certificates.
// Copies are cheap and share the (immutable) keys, so an update can keep a snapshot to go back to.
#pragma once

#include <pkicore/signedreq.h>
#include <pkicore/x509.h>
#include <pkicore/x509list.h>

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pkiapi {

enum class TLyXKeyPurpose : int { signature = 0, keyAgreement = 1 };
constexpr std::array<TLyXKeyPurpose, 2> kKeyPurposes = {TLyXKeyPurpose::signature,
                                                        TLyXKeyPurpose::keyAgreement};

using TLyXBytes = std::vector<std::uint8_t>;
using TLyXKeyPtr = std::shared_ptr<EVP_PKEY>;

// Takes ownership of an EVP_PKEY.
TLyXKeyPtr adoptKey(EVP_PKEY* key);

// A key of the container. A file container holds the private key; a token container names the
// key pair by its CKA_ID and keeps the public key only.
struct TLyXKey {
    TLyXKeyPtr key;
    TLyXBytes tokenId;
};

struct TLyXCurrentKey {
    TLyXKey key;
    std::optional<TLyX509> certificate;
};

struct TLyXPendingKey {
    TLyXKey key;
    TLyXSignedReq request;
};

struct TLyXKeySet {
    std::array<std::optional<TLyXCurrentKey>, 2> current;
    std::array<std::optional<TLyXPendingKey>, 2> pending;
    TLyX509List certificates;  // CA and other certificates without a key of the container
    TLyX509List retired;       // certificates of keys that were replaced

    std::optional<TLyXCurrentKey>& currentOf(TLyXKeyPurpose purpose) {
        return current[static_cast<int>(purpose)];
    }
    const std::optional<TLyXCurrentKey>& currentOf(TLyXKeyPurpose purpose) const {
        return current[static_cast<int>(purpose)];
    }
    std::optional<TLyXPendingKey>& pendingOf(TLyXKeyPurpose purpose) {
        return pending[static_cast<int>(purpose)];
    }
    const std::optional<TLyXPendingKey>& pendingOf(TLyXKeyPurpose purpose) const {
        return pending[static_cast<int>(purpose)];
    }
    bool empty() const;
};

// The key identifier of a public key: SHA-1 of its encoded point, as a CA puts it into the
// subject key identifier of the certificate. Empty on failure.
TLyXBytes keyIdentifierOf(EVP_PKEY* key);
std::string hexText(const TLyXBytes& bytes);

}  // namespace pkiapi

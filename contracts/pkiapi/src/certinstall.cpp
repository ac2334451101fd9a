/*
 * Works out where a certificate belongs in an in-memory key set and finds certificates by key
 * identifier. installCertificate tries the stored requests first, then current keys that lack a
 * certificate, and last the list of other certificates. Nothing here writes to a file or token:
 * the caller has to store the changed set.
 */
#include "certinstall.h"

#include "pkiapi/codes.h"

namespace pkiapi {
namespace {

bool holdsKeyOf(const TLyXKey& key, const TLyX509& certificate) {
    return key.key && EVP_PKEY_eq(key.key.get(), X509_get0_pubkey(certificate.handle())) == 1;
}

TLyX509* byKeyId(const TLyX509List& list, const TLyXBytes& keyId) {
    return keyId.empty() ? nullptr : list.byKeyID(keyId.data(), keyId.size());
}

}  // namespace

TLyX509* findCertificate(TLyXKeySet& keys, const TLyXBytes& keyId) {
    for (auto& current : keys.current) {
        if (current && current->certificate && current->certificate->getKeyID() == keyId) {
            return &*current->certificate;
        }
    }
    if (TLyX509* found = byKeyId(keys.certificates, keyId)) {
        return found;
    }
    return byKeyId(keys.retired, keyId);
}

TResult installCertificate(TLyXKeySet& keys, const TLyX509& certificate,
                           TLyXOtherCertificates others) {
    if (certificate.empty()) {
        return kLyXNoDer;
    }
    const std::vector<unsigned char> keyId = certificate.getKeyID();
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        auto& pending = keys.pendingOf(purpose);
        if (!pending || pending->request.getKeyID() != keyId) {
            continue;
        }
        // Tested before the set is touched, so a mismatch leaves it unchanged.
        if (!holdsKeyOf(pending->key, certificate)) {
            return kLyXKeyMismatch;
        }
        auto& current = keys.currentOf(purpose);
        // The old certificate must be copied out before the assignment below overwrites it.
        if (current && current->certificate) {
            keys.retired.addCopy(*current->certificate);
        }
        current = TLyXCurrentKey{pending->key, certificate};
        pending.reset();
        return 0;
    }
    for (auto& current : keys.current) {
        if (current && !current->certificate && holdsKeyOf(current->key, certificate)) {
            current->certificate = certificate;
            return 0;
        }
    }
    if (others == TLyXOtherCertificates::refuse) {
        return kLyXNoMatchingRequest;
    }
    // The lookup goes by key identifier and covers current and retired certificates too; when one
    // matches, nothing is added and the result is still 0.
    if (findCertificate(keys, keyId) == nullptr) {
        keys.certificates.addCopy(certificate);
    }
    return 0;
}

}  // namespace pkiapi

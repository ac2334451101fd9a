// The default certificate list. It is filled at start-up, before connections are made, but a
// lock keeps it sound when a caller adds certificates while handshakes look them up.
#include <memory>
#include <mutex>

#include <pkicore/lyxcodes.h>
#include <pkicore/octetstring.h>
#include <pkicore/x509list.h>

#include "securelink/defcerts.h"
#include "securelink/identitysettings.h"

namespace {

struct DefaultCertList {
    std::mutex mutex;
    TLyX509List certificates;
};

// Destroyed with its certificates when the library is unloaded.
DefaultCertList& defList() {
    static DefaultCertList instance;
    return instance;
}

TResult copyListed(TLyX509* out, const void* keyId, std::size_t length) {
    DefaultCertList& list = defList();
    const std::lock_guard lock(list.mutex);
    const TLyX509* listed = list.certificates.byKeyID(keyId, length);
    if (listed == nullptr || out == nullptr) {
        return kLyXCertNotFound;
    }
    *out = *listed;
    return kResultOk;
}

}  // namespace

// copy false hands cert over in every case, so a caller never has to learn whether it was a
// duplicate: the list keeps it or, when that key identifier is already listed, destroys it.
int addCertToDefList(TLyX509* cert, bool copy) {
    std::unique_ptr<TLyX509> handedOver(copy ? nullptr : cert);
    if (cert == nullptr) {
        return -1;
    }
    DefaultCertList& list = defList();
    const std::lock_guard lock(list.mutex);
    const std::vector<unsigned char> keyId = cert->getSubjectKeyID();
    if (const TLyX509* listed = list.certificates.byKeyID(keyId.data(), keyId.size())) {
        return list.certificates.indexOf(listed);
    }
    if (copy) {
        return list.certificates.addCopy(*cert);
    }
    return list.certificates.add(std::move(handedOver));
}

TResult addCertBerStrToDefList(const TCString& base64) {
    auto cert = std::make_unique<TLyX509>();
    const TResult result = strToCert(cert.get(), base64);
    if (isErrorCode(result)) {
        return result;
    }
    addCertToDefList(cert.release(), false);
    return result;
}

TResult addCertBerToDefList(const char* base64) {
    return addCertBerStrToDefList(base64 != nullptr ? base64 : "");
}

TResult getCertFromDefList(TLyX509* out, const TCASN1OctetString* keyId) {
    if (keyId == nullptr) {
        return kLyXCertNotFound;
    }
    return copyListed(out, keyId->data(), keyId->length());
}

TResult getCertFromDefListByID(TLyX509* out, const void* keyId, int length) {
    if (keyId == nullptr || length <= 0) {
        return kLyXCertNotFound;
    }
    return copyListed(out, keyId, static_cast<std::size_t>(length));
}

TResult addAllDefCerts() {
    addCertBerStrToDefList(getSecurelinkIdentity(TSecurelinkIdentity::storageServerCertificate));
    return addCertBerStrToDefList(
        getSecurelinkIdentity(TSecurelinkIdentity::storageClientCertificate));
}

int defCertCount() {
    DefaultCertList& list = defList();
    const std::lock_guard lock(list.mutex);
    return list.certificates.count();
}

void clearDefCertList() {
    DefaultCertList& list = defList();
    const std::lock_guard lock(list.mutex);
    list.certificates.clear();
}

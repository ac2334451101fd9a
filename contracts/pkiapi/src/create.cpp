/*
 * Builds a key set in memory from the caller's keys and certificates and writes it to a file
 * container. Each given key passes its check before the write, so a rejected key leaves the file
 * untouched.
 */
#include "pkiapi/create.h"

#include "keyset.h"
#include "pkiapi/codes.h"
#include "storage.h"

namespace {

TResult currentKeyOf(const TLyXNewContainerKey& given, pkiapi::TLyXCurrentKey& out) {
    // EVP_PKEY_eq returns zero or a negative value for keys that differ or cannot be compared, so
    // 1 alone counts as a match.
    if (given.key == nullptr || given.certificate == nullptr || given.certificate->empty() ||
        EVP_PKEY_eq(given.key, X509_get0_pubkey(given.certificate->handle())) != 1) {
        return kLyXBadParameter;
    }
    // The extra reference goes to the adopted handle, while the caller keeps its own.
    EVP_PKEY_up_ref(given.key);
    out = pkiapi::TLyXCurrentKey{{pkiapi::adoptKey(given.key), {}}, *given.certificate};
    return 0;
}

}  // namespace

TResult LyX_CreateFileContainer(const TCString& path, const char* password,
                                const TLyXNewContainerKey& signature,
                                const TLyXNewContainerKey* keyAgreement,
                                const TLyX509List& certificates) {
    pkiapi::TLyXKeySet keys;
    pkiapi::TLyXCurrentKey current;
    if (TResult code = currentKeyOf(signature, current); isErrorCode(code)) {
        return code;
    }
    keys.currentOf(pkiapi::TLyXKeyPurpose::signature) = std::move(current);
    if (keyAgreement != nullptr) {
        if (TResult code = currentKeyOf(*keyAgreement, current); isErrorCode(code)) {
            return code;
        }
        keys.currentOf(pkiapi::TLyXKeyPurpose::keyAgreement) = std::move(current);
    }
    keys.certificates = certificates;
    return pkiapi::makeFileStorage(path)->write(keys, password ? password : "");
}

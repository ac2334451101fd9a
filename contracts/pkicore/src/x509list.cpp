/*
 * Holds an ordered list of certificates it owns and moves it between memory, files and PKCS#7
 * bundles. Reading goes from readP7 to fromBin, which turns the content into DER, tries it as a
 * PKCS#7 object and falls back to bare certificates placed back to back. Writing goes through
 * toP7, which builds a certificates-only SignedData, and writeP7, which stores that as DER or PEM.
 * Pointers returned by the lookups still belong to the list, so clearing or reassigning it leaves
 * them dangling.
 */
#include "pkicore/x509list.h"

#include "filecontent.h"
#include "ossl_util.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/pkcs7.h"

#include <cstring>

using namespace pkicore;

namespace {

// Certificates of a PKCS#7 SignedData (also a certs-only bundle).
STACK_OF(X509) * pkcs7Certificates(PKCS7* pkcs7) {
    // d is a union whose active member depends on the type, so the type has to be checked before
    // d.sign is read.
    if (!pkcs7 || OBJ_obj2nid(pkcs7->type) != NID_pkcs7_signed || !pkcs7->d.sign)
        return nullptr;
    return pkcs7->d.sign->cert;
}

// One or more DER certificates one after the other.
bool appendConcatenatedCertificates(const std::string& der, TLyX509List& list) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.data());
    const auto* end = cursor + der.size();
    while (cursor < end) {
        // d2i_X509 moves cursor past the certificate it decoded, which is what advances the loop.
        // Trailing bytes that are no certificate make the whole input fail.
        X509Ptr certificate(d2i_X509(nullptr, &cursor, end - cursor));
        if (!certificate)
            return false;
        list.add(std::make_unique<TLyX509>(certificate.get()));
    }
    // The count covers the whole list, so it proves that something was read only because fromBin
    // clears the list first.
    return list.count() > 0;
}

}  // namespace

TLyX509List::TLyX509List(const TLyX509List& other) {
    for (const auto& item : other.items_) items_.push_back(std::make_unique<TLyX509>(*item));
}

TLyX509List& TLyX509List::operator=(const TLyX509List& other) {
    // Without this check a self-assignment would clear the items before copying them.
    if (this == &other)
        return *this;
    items_.clear();
    for (const auto& item : other.items_) items_.push_back(std::make_unique<TLyX509>(*item));
    return *this;
}

TLyX509* TLyX509List::at(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

// Compares addresses, not contents: an equal certificate held elsewhere gives -1.
int TLyX509List::indexOf(const TLyX509* certificate) const {
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<std::size_t>(i)].get() == certificate)
            return i;
    return -1;
}

int TLyX509List::add(std::unique_ptr<TLyX509> certificate) {
    if (!certificate)
        return -1;
    items_.push_back(std::move(certificate));
    return count() - 1;
}

int TLyX509List::addCopy(const TLyX509& certificate) {
    return add(std::make_unique<TLyX509>(certificate));
}

TResult TLyX509List::readP7(const std::string& path) {
    std::string content;
    // A file that can't be read returns before fromBin clears the list, so the earlier content
    // stays.
    if (TResult code = readFileContent(path, content); isErrorCode(code))
        return code;
    return fromBin(content.data(), content.size());
}

TResult TLyX509List::fromBin(const void* data, std::size_t length) {
    clear();
    if (!data || length == 0)
        return kLyXBadDer;
    std::string der;
    if (TResult code =
            derFromFileContent(std::string_view(static_cast<const char*>(data), length), der);
        isErrorCode(code))
        return code;
    if (Pkcs7Ptr pkcs7 = decodeWholeDer<Pkcs7Ptr>(d2i_PKCS7, der.data(), der.size())) {
        STACK_OF(X509)* certificates = pkcs7Certificates(pkcs7.get());
        // sk_X509_num gives -1 for a null stack, so a PKCS#7 object of another type skips the loop
        // and ends as kLyXEmptyChain.
        for (int i = 0; i < sk_X509_num(certificates); ++i)
            add(std::make_unique<TLyX509>(sk_X509_value(certificates, i)));
        return empty() ? kLyXEmptyChain : kResultOk;
    }
    if (!appendConcatenatedCertificates(der, *this)) {
        // Drops the certificates that were added before the bad one, so a failed read leaves no
        // partial list.
        clear();
        return kLyXBadDer;
    }
    return kResultOk;
}

std::vector<unsigned char> TLyX509List::toP7() const {
    Pkcs7Ptr pkcs7(PKCS7_new());
    if (!pkcs7 || PKCS7_set_type(pkcs7.get(), NID_pkcs7_signed) != 1)
        return {};
    // Certificates only: the content is typed as data but absent (RFC 5652, 5.1), as OpenSSL
    // writes it; PKCS7_content_new would add an empty eContent.
    pkcs7->d.sign->contents->type = OBJ_nid2obj(NID_pkcs7_data);
    for (const auto& item : items_)
        if (item->handle() && PKCS7_add_certificate(pkcs7.get(), item->handle()) != 1)
            return {};
    unsigned char* buffer = nullptr;
    int length = i2d_PKCS7(pkcs7.get(), &buffer);
    // i2d_PKCS7 allocates the buffer because it gets a null pointer; owned frees it after the
    // bytes are copied into the result.
    OsslBytes owned(buffer);
    if (length <= 0)
        return {};
    return {buffer, buffer + length};
}

TResult TLyX509List::writeP7(const std::string& path, bool pem) const {
    std::vector<unsigned char> der = toP7();
    if (der.empty())
        return kLyXNoDer;
    if (!pem)
        return writeWholeFile(path, der.data(), der.size());
    std::string text = "-----BEGIN PKCS7-----\n";
    TCString base64 = tcs::toBase64(der.data(), der.size());
    // PEM lines hold at most 64 characters: 100 characters of Base64 give one line of 64 and one
    // of 36.
    for (std::size_t i = 0; i < base64.size(); i += 64) text += base64.substr(i, 64) + "\n";
    text += "-----END PKCS7-----\n";
    return writeWholeFile(path, text.data(), text.size());
}

TResult TLyX509List::fromPKCS7(const TLyXNPkcs7& pkcs7) {
    *this = pkcs7.certList();
    return empty() ? kLyXEmptyChain : kResultOk;
}

TLyX509* TLyX509List::byKeyIDStr(const std::string& keyId) const {
    std::vector<unsigned char> bytes;
    if (!parseHex(keyId, bytes) || bytes.empty())
        return nullptr;
    return byKeyID(bytes.data(), bytes.size());
}

TLyX509* TLyX509List::byKeyID(const void* keyId, std::size_t length) const {
    if (!keyId || length == 0)
        return nullptr;
    for (const auto& item : items_) {
        std::vector<unsigned char> id = item->getKeyID();
        if (id.size() == length && std::memcmp(id.data(), keyId, length) == 0)
            return item.get();
    }
    return nullptr;
}

// A self-signed certificate can be found as its own signer, so a caller that climbs a chain with
// this method must stop there.
TLyX509* TLyX509List::findSigner(const TLyX509& certificate) const {
    for (const auto& item : items_)
        if (certificate.isIssuedBy(*item))
            return item.get();
    return nullptr;
}

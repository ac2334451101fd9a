/*
 * Presents a PKCS#7 bundle as a certificate list together with its DER bytes. The constructor
 * encodes a given list, while fromDER fills both parts from input. toDER hands out the stored
 * bytes without encoding again, so the list and der_ must be changed together.
 */
#include "pkicore/pkcs7.h"

#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"

using namespace pkicore;

// The source is asked only while the list is empty, so a filled list isn't fetched again.
bool TLyXNPkcs7::initCertList(TLyXCertificateSource function, void* source) {
    if (certs_.empty() && function)
        function(source, certs_);
    return !certs_.empty();
}

TLyXPkcs7::TLyXPkcs7(const TLyX509List& certificates)
    : TLyXNPkcs7(lyxClassPkcs7), der_(certificates.toP7()) {
    mutableCerts() = certificates;
}

TResult TLyXPkcs7::fromDER(const void* der, std::size_t length) {
    der_.clear();
    mutableCerts().clear();
    // The decoded structure is dropped at once; this step only checks that the input is exactly
    // one PKCS#7 object with no trailing bytes.
    if (!decodeWholeDer<Pkcs7Ptr>(d2i_PKCS7, der, length))
        return kLyXBadDer;
    TLyX509List certificates;
    // A bundle without certificates is accepted and gives an empty list.
    if (TResult code = certificates.fromBin(der, length);
        isErrorCode(code) && code != kLyXEmptyChain)
        return kLyXBadDer;
    // Both parts are stored only after every check, so a failed call leaves the object empty.
    mutableCerts() = std::move(certificates);
    const auto* bytes = static_cast<const unsigned char*>(der);
    der_.assign(bytes, bytes + length);
    return kResultOk;
}

// The caller receives its own copy and must release it with OPENSSL_free.
int TLyXPkcs7::toDER(unsigned char** out) const {
    if (out)
        *out = nullptr;
    if (der_.empty() || !out)
        return 0;
    *out = static_cast<unsigned char*>(OPENSSL_memdup(der_.data(), der_.size()));
    return *out ? static_cast<int>(der_.size()) : 0;
}

std::string TLyXPkcs7::ownerName() const {
    const TLyX509* first = certList().at(0);
    return first ? first->ownerName() : std::string();
}

void TLyXPkcs7::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    page.title(caption());
    page.row(vdnTranslateString("Число сертификатов"), std::to_string(numCert()));
    page.beginTable({vdnTranslateString("Владелец"), vdnTranslateString("Издатель"),
                     vdnTranslateString("Серийный номер"), vdnTranslateString("Действителен по"),
                     vdnTranslateString("Идентификатор ключа")});
    for (int i = 0; i < numCert(); ++i) {
        const TLyX509* certificate = certList().at(i);
        page.tableRow({certificate->ownerName(), certificate->getIssuer().text(),
                       certificate->serialHex(), timeText(certificate->getNotAfter_time(true)),
                       certificate->getKeyIDStr()});
    }
    page.endTable();
    page.finish();
}

/*
 * Wraps an OpenSSL revocation list: decoding from DER or a file, reading its fields and entries,
 * and rendering it as HTML. An object may be empty, and the getters then return neutral values
 * such as 0, -1 or an empty text. Entry getters go through entryAt, which checks the index. Both
 * HTML methods share describe for the general fields, and htmlView adds a table of the revoked
 * certificates.
 */
#include "pkicore/crl.h"

#include <baselib/translation.h>
#include "extensions.h"
#include "filecontent.h"
#include "ossl_util.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/objtexts.h"

using namespace pkicore;

TLyXCrl::TLyXCrl() : TLyX509Base(lyxClassCrl) {}

TLyXCrl::TLyXCrl(X509_CRL* crl)
    : TLyX509Base(lyxClassCrl), crl_(sharedReference<X509_CRL_up_ref>(crl)) {}

// Copies share one X509_CRL through its reference count, so copying a long list does not duplicate
// its entries.
TLyXCrl::TLyXCrl(const TLyXCrl& other)
    : TLyX509Base(other), crl_(sharedReference<X509_CRL_up_ref>(other.crl_.get())) {}

TLyXCrl& TLyXCrl::operator=(const TLyXCrl& other) {
    if (this == &other)
        return *this;
    TLyX509Base::operator=(other);
    crl_.reset(sharedReference<X509_CRL_up_ref>(other.crl_.get()));
    return *this;
}

TLyXCrl::~TLyXCrl() = default;

TResult TLyXCrl::fromDER(const void* der, std::size_t length) {
    // The former list is replaced whatever the outcome, so a failed decode leaves the object
    // empty.
    crl_ = decodeWholeDer<X509CrlPtr>(d2i_X509_CRL, der, length);
    return crl_ ? kResultOk : kLyXBadDer;
}

int TLyXCrl::toDER(unsigned char** out) const {
    return derOut(crl_.get(), i2d_X509_CRL, out);
}

TResult TLyXCrl::loadFromFile(const std::string& path) {
    // Dropped before reading, so a file that cannot be read does not leave the previous list in
    // place.
    crl_.reset();
    std::string der;
    if (TResult code = readDerFile(path, der); isErrorCode(code))
        return code;
    return fromDER(der.data(), der.size());
}

TLyX509Name TLyXCrl::getIssuer() const {
    return TLyX509Name(crl_ ? X509_CRL_get_issuer(crl_.get()) : nullptr);
}

std::string TLyXCrl::ownerName() const {
    TLyX509Name issuer = getIssuer();
    std::string name = issuer.commonName();
    // An issuer without a common name is shown by its full name.
    return name.empty() ? issuer.text() : name;
}

int TLyXCrl::numRev() const {
    return crl_ ? sk_X509_REVOKED_num(X509_CRL_get_REVOKED(crl_.get())) : 0;
}

namespace {

X509_REVOKED* entryAt(X509_CRL* crl, int index) {
    // Gives null for an empty object or an index outside the list, so the entry getters test one
    // pointer.
    if (!crl || index < 0 || index >= sk_X509_REVOKED_num(X509_CRL_get_REVOKED(crl)))
        return nullptr;
    return sk_X509_REVOKED_value(X509_CRL_get_REVOKED(crl), index);
}

}  // namespace

std::string TLyXCrl::revokedSerial(int index) const {
    X509_REVOKED* entry = entryAt(crl_.get(), index);
    return entry ? integerHex(X509_REVOKED_get0_serialNumber(entry)) : std::string();
}

std::time_t TLyXCrl::revokedTime(int index) const {
    X509_REVOKED* entry = entryAt(crl_.get(), index);
    return entry ? asn1TimeToTime(X509_REVOKED_get0_revocationDate(entry)) : 0;
}

int TLyXCrl::revokedReason(int index) const {
    X509_REVOKED* entry = entryAt(crl_.get(), index);
    if (!entry)
        return -1;
    int critical = 0;
    // The decoded extension is a new object that the caller must free, hence the owning pointer.
    // It is null when the entry has no reason or the reason cannot be decoded, and the result is
    // then -1. That differs from reason code 0, which an entry can state explicitly.
    Asn1EnumeratedPtr reason(static_cast<ASN1_ENUMERATED*>(
        X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, &critical, nullptr)));
    return reason ? static_cast<int>(ASN1_ENUMERATED_get(reason.get())) : -1;
}

std::time_t TLyXCrl::lastUpdate() const {
    return crl_ ? asn1TimeToTime(X509_CRL_get0_lastUpdate(crl_.get())) : 0;
}

std::time_t TLyXCrl::nextUpdate() const {
    const ASN1_TIME* next = crl_ ? X509_CRL_get0_nextUpdate(crl_.get()) : nullptr;
    // The next update is optional in a revocation list; 0 stands for its absence, and describe
    // then omits the row.
    return next ? asn1TimeToTime(next) : 0;
}

void TLyXCrl::describe(TLyXHtmlPage& page) const {
    page.title(caption());
    if (!crl_) {
        page.row(vdnTranslateString("Состояние"), vdnTranslateString("Объект пуст"));
        return;
    }
    page.row(vdnTranslateString("Издатель"), getIssuer().text());
    page.row(vdnTranslateString("Дата выпуска"), timeText(lastUpdate()));
    if (nextUpdate())
        page.row(vdnTranslateString("Следующий выпуск"), timeText(nextUpdate()));
    const X509_ALGOR* algorithm = nullptr;
    X509_CRL_get0_signature(crl_.get(), nullptr, &algorithm);
    if (algorithm)
        page.row(vdnTranslateString("Алгоритм подписи"), objectName(algorithm->algorithm));
    page.row(vdnTranslateString("Число отозванных сертификатов"), std::to_string(numRev()));
    if (status())
        page.row(vdnTranslateString("Статус"), getXStatusText(status()));
    describeExtensions(page, X509_CRL_get0_extensions(crl_.get()));
}

void TLyXCrl::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    describe(page);
    page.finish();
}

void TLyXCrl::htmlView(std::string& text, bool forPrint) const {
    // Room for about 100 bytes an entry and 16384 for the rest, to avoid repeated growth: 1000
    // entries reserve 116384 bytes beyond the present text.
    text.reserve(text.size() + static_cast<std::size_t>(numRev()) * 100 + 16384);
    TLyXHtmlPage page(text, forPrint ? 1 : 0);
    describe(page);
    page.section(vdnTranslateString("Отозванные сертификаты"));
    page.beginTable({vdnTranslateString("Серийный номер"), vdnTranslateString("Дата отзыва"),
                     vdnTranslateString("Причина")});
    for (int i = 0; i < numRev(); ++i) {
        // A negative reason means that none was given; other codes, 0 included, get their text
        // from getRevokedReason.
        int reason = revokedReason(i);
        page.tableRow(
            {revokedSerial(i), timeText(revokedTime(i)),
             reason < 0 ? vdnTranslateString("Причина не указана") : getRevokedReason(reason)});
    }
    page.endTable();
    page.finish();
}

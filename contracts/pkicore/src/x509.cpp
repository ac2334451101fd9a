/*
 * Wraps an OpenSSL certificate and answers questions about its names, key identifiers, validity,
 * kind and issuer. Copies share the underlying X509 through its reference count, and loading
 * replaces the reference held by one wrapper without affecting the others. A wrapper may be empty,
 * so the methods test cert_ before passing it to OpenSSL. The HTML description gathers its rows
 * from the other getters.
 */
#include "pkicore/x509.h"

#include <baselib/translation.h>
#include "extensions.h"
#include "filecontent.h"
#include "ossl_util.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/objtexts.h"

#include <openssl/pem.h>

using namespace pkicore;

TLyX509::TLyX509() : TLyX509Base(lyxClassCertificate) {}

// Takes a reference of its own, so the caller still has to release the one it passed in.
TLyX509::TLyX509(X509* certificate)
    : TLyX509Base(lyxClassCertificate), cert_(sharedReference<X509_up_ref>(certificate)) {}

TLyX509::TLyX509(const TLyX509& other)
    : TLyX509Base(other), cert_(sharedReference<X509_up_ref>(other.cert_.get())) {}

TLyX509& TLyX509::operator=(const TLyX509& other) {
    if (this == &other)
        return *this;
    TLyX509Base::operator=(other);
    cert_.reset(sharedReference<X509_up_ref>(other.cert_.get()));
    return *this;
}

TLyX509::~TLyX509() = default;

TResult TLyX509::fromDER(const void* der, std::size_t length) {
    // The whole input must be one certificate. A failed decode also drops the certificate held
    // before.
    cert_ = decodeWholeDer<X509Ptr>(d2i_X509, der, length);
    return cert_ ? kResultOk : kLyXBadDer;
}

int TLyX509::toDER(unsigned char** out) const {
    return derOut(cert_.get(), i2d_X509, out);
}

TResult TLyX509::loadFromFile(const std::string& path) {
    // Cleared up front so that an unreadable file leaves the object empty, as a bad encoding does.
    cert_.reset();
    std::string der;
    if (TResult code = readDerFile(path, der); isErrorCode(code))
        return code;
    return fromDER(der.data(), der.size());
}

TResult TLyX509::saveToFile(const std::string& path, int format) const {
    if (!cert_)
        return kLyXNoDer;
    // Format 1 writes PEM; any other value writes DER.
    if (format == 1) {
        BioPtr bio(BIO_new(BIO_s_mem()));
        if (!bio || PEM_write_bio_X509(bio.get(), cert_.get()) != 1)
            return kLyXFileWrite;
        char* data = nullptr;
        // data points into the BIO's own memory and is not freed here; it stays valid until bio is
        // destroyed on return.
        long length = BIO_get_mem_data(bio.get(), &data);
        return writeWholeFile(path, data, static_cast<std::size_t>(length));
    }
    std::vector<unsigned char> bytes = der();
    return writeWholeFile(path, bytes.data(), bytes.size());
}

TLyX509Name TLyX509::getSubject() const {
    return TLyX509Name(cert_ ? X509_get_subject_name(cert_.get()) : nullptr);
}

TLyX509Name TLyX509::getIssuer() const {
    return TLyX509Name(cert_ ? X509_get_issuer_name(cert_.get()) : nullptr);
}

// Prefers the common name and falls back to the full subject text when there is none.
std::string TLyX509::ownerName() const {
    TLyX509Name subject = getSubject();
    std::string name = subject.commonName();
    return name.empty() ? subject.text() : name;
}

std::vector<unsigned char> TLyX509::getKeyID() const {
    if (!cert_)
        return {};
    // The identifier stored in the certificate takes precedence; without that extension one is
    // derived from the public key.
    if (const ASN1_OCTET_STRING* id = X509_get0_subject_key_id(cert_.get()))
        return {ASN1_STRING_get0_data(id), ASN1_STRING_get0_data(id) + ASN1_STRING_length(id)};
    return publicKeyId(X509_get_X509_PUBKEY(cert_.get()));
}

// Has no fallback, unlike getKeyID: without the extension the result is empty.
std::vector<unsigned char> TLyX509::getAuthorityKeyID() const {
    const ASN1_OCTET_STRING* id = cert_ ? X509_get0_authority_key_id(cert_.get()) : nullptr;
    if (!id)
        return {};
    return {ASN1_STRING_get0_data(id), ASN1_STRING_get0_data(id) + ASN1_STRING_length(id)};
}

bool TLyX509::isSelfSigned() const {
    // The flag comes from OpenSSL's examination of the certificate's fields; no signature is
    // verified here.
    return cert_ && (X509_get_extension_flags(cert_.get()) & EXFLAG_SS);
}

std::uint32_t TLyX509::kindFlags() const {
    if (!cert_)
        return 0;
    std::uint32_t flags = kindFlagsFromExtensions(X509_get0_extensions(cert_.get()));
    // Self-signing is not an extension, so its flag is added separately.
    if (isSelfSigned())
        flags |= lyxKindSelfSigned;
    return flags;
}

// An empty object gives -1; htmlDescription shows a profile row for results of 0 and up.
int TLyX509::scanProfileID() const {
    return cert_ ? profileFromExtensions(X509_get0_extensions(cert_.get())) : -1;
}

std::string TLyX509::serialHex() const {
    return cert_ ? integerHex(X509_get0_serialNumber(cert_.get())) : std::string();
}

std::string TLyX509::getSubjectSerial() const {
    return getSubject().getEntryByNid(NID_serialNumber);
}

std::time_t TLyX509::getNotBefore_time() const {
    return cert_ ? asn1TimeToTime(X509_get0_notBefore(cert_.get())) : 0;
}

// With utc set the stored fields are read as UTC, otherwise as local time. For an end of 12:00 UTC
// and a zone three hours ahead, the second reading gives the moment 09:00 UTC. Returns 0 for an
// empty object or an unreadable time.
std::time_t TLyX509::getNotAfter_time(bool utc) const {
    if (!cert_)
        return 0;
    std::tm fields{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert_.get()), &fields) != 1)
        return 0;
    if (utc)
        return timegm(&fields);
    // Lets mktime work out whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// Passing 0 checks against the current time.
TResult TLyX509::isExpired_l(std::time_t at) const {
    if (!cert_)
        return kLyXNoDer;
    std::time_t moment = at ? at : std::time(nullptr);
    // X509_cmp_time reports an equal time as earlier, so a certificate counts as expired from the
    // very second of notAfter, while it is already valid at the second of notBefore.
    if (X509_cmp_time(X509_get0_notAfter(cert_.get()), &moment) < 0)
        return kLyXExpired;
    if (X509_cmp_time(X509_get0_notBefore(cert_.get()), &moment) > 0)
        return kLyXNotYetValid;
    return kResultOk;
}

bool TLyX509::isIssuedBy(const TLyX509& issuer) const {
    if (!cert_ || !issuer.cert_)
        return false;
    // X509_check_issued compares names and extensions but not the signature, so the signature is
    // verified with the issuer's key as well.
    return X509_check_issued(issuer.cert_.get(), cert_.get()) == X509_V_OK &&
           X509_verify(cert_.get(), X509_get0_pubkey(issuer.cert_.get())) == 1;
}

// Two empty objects are not the same, because both sides must hold a certificate.
bool TLyX509::sameAs(const TLyX509& other) const {
    return cert_ && other.cert_ && X509_cmp(cert_.get(), other.cert_.get()) == 0;
}

void TLyX509::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    page.title(keyCaption(true));
    if (!cert_) {
        page.row(vdnTranslateString("Состояние"), vdnTranslateString("Объект пуст"));
        page.finish();
        return;
    }
    page.row(vdnTranslateString("Владелец"), ownerName());
    page.row(vdnTranslateString("Субъект"), getSubject().text());
    page.row(vdnTranslateString("Издатель"), getIssuer().text());
    page.row(vdnTranslateString("Серийный номер"), serialHex());
    page.row(vdnTranslateString("Действителен с"), asn1TimeText(X509_get0_notBefore(cert_.get())));
    page.row(vdnTranslateString("Действителен по"), asn1TimeText(X509_get0_notAfter(cert_.get())));
    // cert_ is known to be set here, so the result is one of the three cases below and the last
    // branch can stand for "not yet valid".
    TResult validity = isExpired_l(0);
    page.row(vdnTranslateString("Срок действия"),
             validity == kResultOk     ? vdnTranslateString("Действует")
             : validity == kLyXExpired ? vdnTranslateString("Окончен")
                                       : vdnTranslateString("Ещё не начался"));
    page.row(vdnTranslateString("Ключ"), keyDescription(X509_get0_pubkey(cert_.get())));
    page.row(vdnTranslateString("Алгоритм подписи"),
             objectName(X509_get0_tbs_sigalg(cert_.get())->algorithm));
    page.row(vdnTranslateString("Идентификатор ключа"), getKeyIDStr());
    page.row(vdnTranslateString("Идентификатор ключа издателя"), hexUpper(getAuthorityKeyID()));
    page.row(vdnTranslateString("Назначение"), getFlagsDescriprion(kindFlags()));
    if (int profile = scanProfileID(); profile >= 0)
        page.row(vdnTranslateString("Профиль"), profileText(profile));
    if (status())
        page.row(vdnTranslateString("Статус"), getXStatusText(status()));
    describeExtensions(page, X509_get0_extensions(cert_.get()));
    // A signer slot may be null, so it is tested before its name is read.
    for (int i = 0; i < signerCount(); ++i)
        if (const TLyX509* issuer = signer(i))
            page.row(vdnTranslateString("Издан сертификатом"), issuer->ownerName());
    page.finish();
}

/*
 * Gives certificate objects their shared behaviour: captions by object class and key kind, DER
 * bytes as a vector, and a set of attached signer certificates. Caption lookups scan constant
 * tables of source texts and translate the match on each call. keyCaption narrows the kind flags
 * to one kind, looks for a whole phrase for that class and kind, and falls back to the plain class
 * caption. Signers are owned copies: copying or assigning an object clones them, so two objects do
 * not share one. buildLyXBase turns an object class number into a new object of the matching type.
 */
#include "pkicore/asn1base.h"

#include "ossl_util.h"
#include "pkicore/crl.h"
#include "pkicore/kindflags.h"
#include "pkicore/pkcs7.h"
#include "pkicore/revreq.h"
#include "pkicore/signedreq.h"
#include "pkicore/x509.h"
#include "pkicore/x509req.h"

#include <baselib/translation.h>

namespace {

// Letter case is stored, not computed: the capitalised and lower-case nominatives are separate
// texts, so translated words are used as the translator wrote them.
struct TClassCaption {
    int objectClass;
    const char* nominative;
    const char* lowerNominative;
    const char* genitive;
};

const TClassCaption kCaptions[] = {
    {lyxClassCertificate, TR_NOOP("Сертификат"), TR_NOOP("сертификат"), TR_NOOP("сертификата")},
    {lyxClassRequest, TR_NOOP("Запрос на сертификат"), TR_NOOP("запрос на сертификат"),
     TR_NOOP("запроса на сертификат")},
    {lyxClassSignedRequest, TR_NOOP("Подписанный запрос на сертификат"),
     TR_NOOP("подписанный запрос на сертификат"), TR_NOOP("подписанного запроса на сертификат")},
    {lyxClassRevRequest, TR_NOOP("Запрос на отзыв сертификата"),
     TR_NOOP("запрос на отзыв сертификата"), TR_NOOP("запроса на отзыв сертификата")},
    {lyxClassCrl, TR_NOOP("Список отозванных сертификатов"),
     TR_NOOP("список отозванных сертификатов"), TR_NOOP("списка отозванных сертификатов")},
    {lyxClassPkcs7, TR_NOOP("Цепочка сертификатов PKCS#7"), TR_NOOP("цепочка сертификатов PKCS#7"),
     TR_NOOP("цепочки сертификатов PKCS#7")},
};
// Stands in for a class without a row, so captionOf can return a reference and its callers need no
// null check.
const TClassCaption kUnknownCaption = {0, TR_NOOP("Объект"), TR_NOOP("объект"), TR_NOOP("объекта")};

// Captions with the key's kind, each a whole phrase: languages order the words differently.
struct TKeyCaption {
    int objectClass;
    std::uint32_t kind;  // lyxKindSignature, lyxKindKeyAgreement, or 0 for a key of no kind
    const char* detailed;
    const char* brief;
};

// Certificates, requests and signed requests have rows here, one for each result of namedKind. The
// rows with kind 0 matter: without them a key of neither kind would lose the word for "key" and
// get the plain class caption.
const TKeyCaption kKeyCaptions[] = {
    {lyxClassCertificate, lyxKindSignature, TR_NOOP("Сертификат ключа электронной подписи"),
     TR_NOOP("Сертификат ключа ЭП")},
    {lyxClassCertificate, lyxKindKeyAgreement,
     TR_NOOP("Сертификат ключа связи (согласования ключей)"), TR_NOOP("Сертификат ключа связи")},
    {lyxClassCertificate, 0, TR_NOOP("Сертификат ключа"), TR_NOOP("Сертификат ключа")},
    {lyxClassRequest, lyxKindSignature, TR_NOOP("Запрос на сертификат ключа электронной подписи"),
     TR_NOOP("Запрос на сертификат ключа ЭП")},
    {lyxClassRequest, lyxKindKeyAgreement,
     TR_NOOP("Запрос на сертификат ключа связи (согласования ключей)"),
     TR_NOOP("Запрос на сертификат ключа связи")},
    {lyxClassRequest, 0, TR_NOOP("Запрос на сертификат ключа"),
     TR_NOOP("Запрос на сертификат ключа")},
    {lyxClassSignedRequest, lyxKindSignature,
     TR_NOOP("Подписанный запрос на сертификат ключа электронной подписи"),
     TR_NOOP("Подписанный запрос на сертификат ключа ЭП")},
    {lyxClassSignedRequest, lyxKindKeyAgreement,
     TR_NOOP("Подписанный запрос на сертификат ключа связи (согласования ключей)"),
     TR_NOOP("Подписанный запрос на сертификат ключа связи")},
    {lyxClassSignedRequest, 0, TR_NOOP("Подписанный запрос на сертификат ключа"),
     TR_NOOP("Подписанный запрос на сертификат ключа")},
};

// The kind that names a key, signature first as a key may carry both bits.
std::uint32_t namedKind(std::uint32_t flags) {
    // Flags with both bits set yield lyxKindSignature, so such a certificate is captioned
    // "Сертификат ключа ЭП" in the brief form.
    if (flags & lyxKindSignature)
        return lyxKindSignature;
    if (flags & lyxKindKeyAgreement)
        return lyxKindKeyAgreement;
    return 0;
}

const TClassCaption& captionOf(int objectClass) {
    for (const auto& entry : kCaptions)
        if (entry.objectClass == objectClass)
            return entry;
    return kUnknownCaption;
}

}  // namespace

std::string getLyXCaption(int objectClass, bool capital) {
    const auto& entry = captionOf(objectClass);
    return vdnTranslateString(capital ? entry.nominative : entry.lowerNominative);
}

std::string getLyXGI_caption(int objectClass) {
    return vdnTranslateString(captionOf(objectClass).genitive);
}

std::vector<unsigned char> TCASN1Base::der() const {
    // Starts null so that toDER allocates the buffer and hands it over.
    unsigned char* buffer = nullptr;
    int length = toDER(&buffer);
    // Takes ownership before the length is looked at, so both returns free the buffer; the vector
    // has copied the bytes by then. A zero or negative length gives an empty vector.
    pkicore::OsslBytes owned(buffer);
    if (length <= 0)
        return {};
    return {buffer, buffer + length};
}

TLyX509Base::TLyX509Base(int objectClass) : TCASN1Base(objectClass) {}

// Defined here, where x509.h has made TLyX509 a complete type, because destroying the attached
// signers needs it.
TLyX509Base::~TLyX509Base() = default;

TLyX509Base::TLyX509Base(const TLyX509Base& other) : TCASN1Base(other), status_(other.status_) {
    for (const auto& signer : other.attachedSigners_)
        attachedSigners_.push_back(std::make_unique<TLyX509>(*signer));
}

TLyX509Base& TLyX509Base::operator=(const TLyX509Base& other) {
    // Without this check, self-assignment would clear the signers and then find none left to copy.
    if (this == &other)
        return *this;
    TCASN1Base::operator=(other);
    status_ = other.status_;
    attachedSigners_.clear();
    for (const auto& signer : other.attachedSigners_)
        attachedSigners_.push_back(std::make_unique<TLyX509>(*signer));
    return *this;
}

std::string TLyX509Base::getKeyIDStr() const {
    return pkicore::hexUpper(getKeyID());
}

// A suffix with its own leading space, to follow a caption: "Сертификат ключа" and " ЭП" join
// without further spacing. A key of neither kind gives an empty text, which leaves the caption as
// it is.
std::string TLyX509Base::getKindDescirption(bool detailed) const {
    switch (namedKind(kindFlags())) {
        case lyxKindSignature:
            return detailed ? vdnTranslateString(" электронной подписи")
                            : vdnTranslateString(" ЭП");
        case lyxKindKeyAgreement:
            return detailed ? vdnTranslateString(" связи (согласования ключей)")
                            : vdnTranslateString(" связи");
        default:
            return {};
    }
}

std::string TLyX509Base::keyCaption(bool detailed) const {
    const std::uint32_t kind = namedKind(kindFlags());
    for (const auto& entry : kKeyCaptions)
        if (entry.objectClass == getClass() && entry.kind == kind)
            return vdnTranslateString(detailed ? entry.detailed : entry.brief);
    // Reached by classes without key phrases, such as revocation lists and PKCS#7 chains.
    return caption();
}

int TLyX509Base::signerCount() const {
    return static_cast<int>(attachedSigners_.size());
}

const TLyX509* TLyX509Base::signer(int index) const {
    // Negative indexes are refused before the cast to an unsigned type, which would turn them into
    // huge ones. The returned certificate stays owned by this object, and assigning to the object
    // destroys it.
    if (index < 0 || index >= static_cast<int>(attachedSigners_.size()))
        return nullptr;
    return attachedSigners_[static_cast<std::size_t>(index)].get();
}

void TLyX509Base::attachSigner(const TLyX509& certificate) {
    // Stores a copy, so the caller's certificate may go away afterwards. The same certificate
    // attached twice is kept twice.
    attachedSigners_.push_back(std::make_unique<TLyX509>(certificate));
}

std::unique_ptr<TLyX509Base> buildLyXBase(int objectClass) {
    // An unknown class gives null, which callers must check. A new object class needs a case here
    // as well as a row in kCaptions.
    switch (objectClass) {
        case lyxClassCertificate:
            return std::make_unique<TLyX509>();
        case lyxClassRequest:
            return std::make_unique<TLyX509Req>();
        case lyxClassSignedRequest:
            return std::make_unique<TLyXSignedReq>();
        case lyxClassRevRequest:
            return std::make_unique<TLyXRevReq>();
        case lyxClassCrl:
            return std::make_unique<TLyXCrl>();
        case lyxClassPkcs7:
            return std::make_unique<TLyXPkcs7>();
        default:
            return nullptr;
    }
}

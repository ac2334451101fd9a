/*
 * Represents a revocation request: a certificate, a reason code and the request time, encoded as
 * one DER SEQUENCE in that order. fromDER and toDER are mirror images, so a change to the layout
 * must be made in both. The object owns its certificate wrapper, and an object without one counts
 * as empty. The name, issuer and key getters forward to that certificate, and the HTML description
 * is built from them.
 */
#include "pkicore/revreq.h"

#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/objtexts.h"

using namespace pkicore;

TLyXRevReq::TLyXRevReq() : TLyX509Base(lyxClassRevRequest) {}

TLyXRevReq::TLyXRevReq(const TLyX509& certificate, int reason, std::time_t requestTime)
    : TLyX509Base(lyxClassRevRequest),
      cert_(std::make_unique<TLyX509>(certificate)),
      reason_(reason),
      time_(requestTime) {}

// The certificate wrapper is held by a unique pointer, so copying the request needs a new wrapper.
TLyXRevReq::TLyXRevReq(const TLyXRevReq& other)
    : TLyX509Base(other),
      cert_(other.cert_ ? std::make_unique<TLyX509>(*other.cert_) : nullptr),
      reason_(other.reason_),
      time_(other.time_) {}

TLyXRevReq& TLyXRevReq::operator=(const TLyXRevReq& other) {
    if (this == &other)
        return *this;
    TLyX509Base::operator=(other);
    cert_ = other.cert_ ? std::make_unique<TLyX509>(*other.cert_) : nullptr;
    reason_ = other.reason_;
    time_ = other.time_;
    return *this;
}

TLyXRevReq::~TLyXRevReq() = default;

TResult TLyXRevReq::fromDER(const void* der, std::size_t length) {
    // The old contents go first, so a failed decode leaves an empty request, not the previous one.
    cert_.reset();
    reason_ = 0;
    time_ = 0;
    if (!der || length == 0 || length > 0x7FFFFFFF)
        return kLyXBadDer;
    const auto* cursor = static_cast<const unsigned char*>(der);
    const auto* end = cursor + length;
    long contentLength = 0;
    int tag = 0, tagClass = 0;
    int header =
        ASN1_get_object(&cursor, &contentLength, &tag, &tagClass, static_cast<long>(length));
    // Bit 0x80 in the return value is how ASN1_get_object reports an error. The content must also
    // end exactly where the buffer does: with a 4-byte header and 300 content bytes, length has to
    // be 304.
    if ((header & 0x80) || tag != V_ASN1_SEQUENCE || tagClass != V_ASN1_UNIVERSAL ||
        cursor + contentLength != end)
        return kLyXBadDer;
    X509Ptr certificate(d2i_X509(nullptr, &cursor, end - cursor));
    // The decoders advance cursor past what they read, and each later one runs only if the one
    // before it succeeded. A non-null when therefore proves that all three parts were decoded.
    Asn1EnumeratedPtr reason(certificate ? d2i_ASN1_ENUMERATED(nullptr, &cursor, end - cursor)
                                         : nullptr);
    Asn1TimePtr when(reason ? reinterpret_cast<ASN1_TIME*>(
                                  d2i_ASN1_GENERALIZEDTIME(nullptr, &cursor, end - cursor))
                            : nullptr);
    // Bytes left over after the time make the encoding invalid.
    if (!when || cursor != end)
        return kLyXBadDer;
    cert_ = std::make_unique<TLyX509>(certificate.get());
    reason_ = static_cast<int>(ASN1_ENUMERATED_get(reason.get()));
    time_ = asn1TimeToTime(when.get());
    return kResultOk;
}

// Returns the encoded length, or 0 with *out set to null on failure. Unlike the usual OpenSSL
// convention, a null out does not ask for the length but gives 0. The buffer comes from
// OPENSSL_malloc, so the caller releases it with OPENSSL_free.
int TLyXRevReq::toDER(unsigned char** out) const {
    if (out)
        *out = nullptr;
    if (!cert_ || cert_->empty() || !out)
        return 0;
    std::vector<unsigned char> certificate = cert_->der();
    Asn1EnumeratedPtr reason(ASN1_ENUMERATED_new());
    Asn1TimePtr when(reinterpret_cast<ASN1_TIME*>(ASN1_GENERALIZEDTIME_set(nullptr, time_)));
    if (!reason || !when || ASN1_ENUMERATED_set(reason.get(), reason_) != 1)
        return 0;
    // A null output pointer makes these calls measure only; the lengths are needed before the
    // SEQUENCE header can be written.
    int reasonLength = i2d_ASN1_ENUMERATED(reason.get(), nullptr);
    int timeLength =
        i2d_ASN1_GENERALIZEDTIME(reinterpret_cast<ASN1_GENERALIZEDTIME*>(when.get()), nullptr);
    if (reasonLength <= 0 || timeLength <= 0)
        return 0;
    int content = static_cast<int>(certificate.size()) + reasonLength + timeLength;
    // Adds the tag and length bytes: 300 content bytes need a 4-byte header, so the total is 304.
    int total = ASN1_object_size(1, content, V_ASN1_SEQUENCE);
    auto* buffer = static_cast<unsigned char*>(OPENSSL_malloc(static_cast<std::size_t>(total)));
    if (!buffer)
        return 0;
    // The writing calls move cursor forward, so buffer keeps the start of the allocation for the
    // caller.
    unsigned char* cursor = buffer;
    ASN1_put_object(&cursor, 1, content, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL);
    std::copy(certificate.begin(), certificate.end(), cursor);
    cursor += certificate.size();
    i2d_ASN1_ENUMERATED(reason.get(), &cursor);
    i2d_ASN1_GENERALIZEDTIME(reinterpret_cast<ASN1_GENERALIZEDTIME*>(when.get()), &cursor);
    *out = buffer;
    return total;
}

// With copy set the caller owns the result and must delete it. Otherwise the pointer belongs to
// this request and ends with the next fromDER, assignment or destruction.
const TLyX509* TLyXRevReq::revokedCert(bool copy) const {
    if (!cert_)
        return nullptr;
    return copy ? new TLyX509(*cert_) : cert_.get();
}

std::string TLyXRevReq::ownerName() const {
    return cert_ ? cert_->ownerName() : std::string();
}

TLyX509Name TLyXRevReq::getIssuer() const {
    return cert_ ? cert_->getIssuer() : TLyX509Name();
}

std::vector<unsigned char> TLyXRevReq::getKeyID() const {
    return cert_ ? cert_->getKeyID() : std::vector<unsigned char>();
}

void TLyXRevReq::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    page.title(caption());
    // An empty request still yields a complete page, because finish() is called on this path too.
    if (!cert_) {
        page.row(vdnTranslateString("Состояние"), vdnTranslateString("Объект пуст"));
        page.finish();
        return;
    }
    page.row(vdnTranslateString("Владелец"), ownerName());
    page.row(vdnTranslateString("Издатель"), getIssuer().text());
    page.row(vdnTranslateString("Серийный номер"), cert_->serialHex());
    page.row(vdnTranslateString("Идентификатор ключа"), getKeyIDStr());
    page.row(vdnTranslateString("Причина"), getRevokedReason(reason_));
    page.row(vdnTranslateString("Дата запроса"), timeText(time_));
    if (status())
        page.row(vdnTranslateString("Статус"), getXStatusText(status()));
    for (int i = 0; i < signerCount(); ++i)
        if (const TLyX509* confirming = signer(i))
            page.row(vdnTranslateString("Удостоверитель"), confirming->ownerName());
    page.finish();
}

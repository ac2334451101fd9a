/*
 * Handles a certificate request wrapped in CMS signed data, where the signer confirms the request.
 * The object keeps the CMS structure, the decoded inner request and the enclosed certificates side
 * by side; fromDER and makeSignedReq set them together, and they must stay in step. Signers are
 * resolved by matching CMS signer entries against the certificate list. Confirmation can be read
 * cheaply from the kind of certificate, or judged fully against given anchors, which adds the
 * signatures, the path and the holder's name.
 */
#include "pkicore/signedreq.h"

#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/certchain.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"

using namespace pkicore;

namespace {

X509StackPtr stackOf(const TLyX509List& certificates) {
    X509StackPtr stack(sk_X509_new_null());
    for (int i = 0; stack && i < certificates.count(); ++i) {
        X509* certificate = certificates.at(i)->handle();
        // The stack needs a reference of its own to each certificate. If the push fails nobody
        // holds that reference, so it is released here.
        if (certificate && X509_up_ref(certificate) == 1 && !sk_X509_push(stack.get(), certificate))
            X509_free(certificate);
    }
    return stack;
}

// CMS_SignerInfo_cert_cmp returns 0 on a match with the signer's identifier. The result points
// into certificates and lives no longer than that list's entry.
const TLyX509* certificateOf(CMS_SignerInfo* signerInfo, const TLyX509List& certificates) {
    for (int i = 0; i < certificates.count(); ++i)
        if (CMS_SignerInfo_cert_cmp(signerInfo, certificates.at(i)->handle()) == 0)
            return certificates.at(i);
    return nullptr;
}

// The confirming certificate's path to `anchor`, judged now.
TLyXConfirmation checkPath(const TLyX509& confirming, const TLyX509& anchor) {
    TCXCertsChain chain;
    chain.addCopy(confirming);
    chain.addCopy(anchor);
    TLyX509List roots;
    // The anchor is added both to the chain, where it can be found as an issuer, and to the roots,
    // which makes it the one trusted end point.
    roots.addCopy(anchor);
    chain.setTrustedRoots(roots);
    const TResult code = chain.verifyCert(confirming);
    // Date problems get their own outcome, apart from an untrusted path; either way the chain's
    // code is passed along as the detail.
    if (code == kLyXExpired || code == kLyXNotYetValid)
        return {kLyXConfirmerNotValid, code};
    if (isErrorCode(code))
        return {kLyXConfirmerUntrusted, code};
    return {};
}

bool sameHolder(const TLyX509& certificate, const TLyX509Req& request) {
    const X509_NAME* subject = X509_get_subject_name(certificate.handle());
    const X509_NAME* holder = X509_REQ_get_subject_name(request.handle());
    return subject && holder && X509_NAME_cmp(subject, holder) == 0;
}

}  // namespace

TLyXSignedReq::TLyXSignedReq() : TLyXNPkcs7(lyxClassSignedRequest) {}

TLyXSignedReq::TLyXSignedReq(const TLyXSignedReq& other)
    : TLyXNPkcs7(other), request_(other.request_) {
    // The CMS structure is duplicated by encoding and decoding it, so the copies share no CMS
    // state. An empty source gives no bytes and leaves cms_ null.
    std::vector<unsigned char> bytes = other.der();
    if (!bytes.empty()) {
        const unsigned char* cursor = bytes.data();
        cms_.reset(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(bytes.size())));
    }
}

TLyXSignedReq& TLyXSignedReq::operator=(const TLyXSignedReq& other) {
    if (this != &other) {
        // The copy is built completely before this object changes, and its CMS structure is then
        // moved over without a second decode.
        TLyXSignedReq copy(other);
        TLyXNPkcs7::operator=(copy);
        cms_ = std::move(copy.cms_);
        request_ = copy.request_;
    }
    return *this;
}

TLyXSignedReq::~TLyXSignedReq() = default;

TResult TLyXSignedReq::fromDER(const void* der, std::size_t length) {
    // The three parts are cleared together, so a failed decode cannot leave an old request beside
    // a missing signature.
    cms_.reset();
    request_ = TLyX509Req();
    mutableCerts().clear();
    CmsPtr decoded = decodeWholeDer<CmsPtr>(d2i_CMS_ContentInfo, der, length);
    if (!decoded || OBJ_obj2nid(CMS_get0_type(decoded.get())) != NID_pkcs7_signed)
        return kLyXBadDer;
    // The request travels inside the signed data, so a detached signature, which has no content,
    // is refused.
    ASN1_OCTET_STRING** content = CMS_get0_content(decoded.get());
    if (!content || !*content)
        return kLyXBadDer;
    TLyX509Req inner;
    if (isErrorCode(inner.fromDER(ASN1_STRING_get0_data(*content),
                                  static_cast<std::size_t>(ASN1_STRING_length(*content)))))
        return kLyXBadDer;
    X509StackPtr certificates(CMS_get1_certs(decoded.get()));
    // For a null stack sk_X509_num returns -1, so a message without certificates skips the loop
    // and is still accepted; its signer is then not found.
    for (int i = 0; i < sk_X509_num(certificates.get()); ++i)
        mutableCerts().add(std::make_unique<TLyX509>(sk_X509_value(certificates.get(), i)));
    // The CMS structure and the request are stored only after the inner request has decoded.
    request_ = std::move(inner);
    cms_ = std::move(decoded);
    return kResultOk;
}

int TLyXSignedReq::toDER(unsigned char** out) const {
    return derOut(cms_.get(), i2d_CMS_ContentInfo, out);
}

int TLyXSignedReq::signerCount() const {
    return cms_ ? sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms_.get())) : 0;
}

// Returns null for a bad index and also for a signer whose certificate is not enclosed, so callers
// must check each result.
const TLyX509* TLyXSignedReq::signer(int index) const {
    if (!cms_ || index < 0 || index >= signerCount())
        return nullptr;
    return certificateOf(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms_.get()), index),
                         certList());
}

// Searches from the last signer backwards and skips those without an enclosed certificate. With
// three signers of whom the third has none, the second one's certificate is returned.
const TLyX509* TLyXSignedReq::lastIssuer() const {
    for (int i = signerCount() - 1; i >= 0; --i)
        if (const TLyX509* certificate = signer(i))
            return certificate;
    return nullptr;
}

// Looks only at the kind of the confirming certificate; no signature or path is verified here.
TLyXConfirmedMode TLyXSignedReq::getConfirmedMode() const {
    const TLyX509* confirming = lastIssuer();
    if (!confirming)
        return lyxConfirmedNone;
    return confirming->isStart() ? lyxConfirmedStart : lyxConfirmedSelf;
}

// The first failed step decides the result: signer present, signatures valid, anchor given, path
// valid, holder equal. The mode is filled in only on full success.
TLyXConfirmation TLyXSignedReq::getConfirmedMode(const TLyXConfirmationTrust& trust) const {
    const TLyX509* confirming = lastIssuer();
    if (!confirming)
        return {kLyXSignerNotFound};
    if (TResult code = verifySignature(); isErrorCode(code))
        return {code};
    const TLyXConfirmedMode mode = getConfirmedMode();
    // A start certificate is judged against startCa and any other against ca, so one anchor does
    // not stand in for the other.
    const TLyX509* anchor = mode == lyxConfirmedStart ? trust.startCa : trust.ca;
    if (!anchor || anchor->empty())
        return {kLyXCertNotFound};
    if (TLyXConfirmation path = checkPath(*confirming, *anchor); isErrorCode(path.code))
        return path;
    // A valid signer is not enough: the subject of the confirming certificate must equal the
    // subject named in the request.
    if (!sameHolder(*confirming, request_))
        return {kLyXHolderMismatch};
    return {kResultOk, kResultOk, mode};
}

TResult TLyXSignedReq::verifySignature() const {
    if (!cms_)
        return kLyXNoDer;
    if (!lastIssuer())
        return kLyXSignerNotFound;
    X509StackPtr certificates = stackOf(certList());
    BioPtr content(BIO_new(BIO_s_mem()));
    if (!certificates || !content)
        return kLyXCryptoFailure;
    // The signers' certificate paths are left out here; checkPath judges them separately.
    // CMS_BINARY prevents text conversion of the content. CMS_verify needs the certificate of each
    // signer, so one missing certificate fails the call even if lastIssuer found another signer.
    if (CMS_verify(cms_.get(), certificates.get(), nullptr, nullptr, content.get(),
                   CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return kLyXBadSignature;
    // The outer signature covers the request bytes, while this checks the request's own signature.
    return request_.verifySelf() ? kResultOk : kLyXBadRequest;
}

void TLyXSignedReq::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    page.title(keyCaption(true));
    request_.describe(page);
    page.section(vdnTranslateString("Удостоверение запроса"));
    TLyXConfirmedMode mode = getConfirmedMode();
    page.row(vdnTranslateString("Удостоверен"),
             mode == lyxConfirmedStart ? vdnTranslateString("стартовым сертификатом")
             : mode == lyxConfirmedSelf ? vdnTranslateString("действующим ключом владельца")
                                        : vdnTranslateString("не удостоверен"));
    if (const TLyX509* confirming = lastIssuer()) {
        page.row(vdnTranslateString("Удостоверитель"), confirming->ownerName());
        page.row(vdnTranslateString("Издатель"), confirming->getIssuer().text());
        page.row(vdnTranslateString("Серийный номер"), confirming->serialHex());
        page.row(vdnTranslateString("Идентификатор ключа"), confirming->getKeyIDStr());
        // This row reflects the signatures alone; trust anchors are not available here, so the
        // path is not judged.
        page.row(vdnTranslateString("Подпись"), verifySignature() == kResultOk
                                                    ? vdnTranslateString("Верна")
                                                    : vdnTranslateString("Неверна"));
    }
    page.finish();
}

// Wraps request in signed data made with confirmingKey, with signedAt as the signing time. On
// failure out keeps its previous contents, since it is first changed after the CMS structure is
// complete.
TResult makeSignedReq(const TLyX509Req& request, EVP_PKEY* confirmingKey,
                      const TLyX509& confirmingCert, std::time_t signedAt, TLyXSignedReq& out) {
    if (!confirmingKey || confirmingCert.empty() || request.empty())
        return kLyXBadParameter;
    // The private key must belong to the certificate, or the signer entry would name a certificate
    // that cannot verify the signature.
    if (X509_check_private_key(confirmingCert.handle(), confirmingKey) != 1)
        return kLyXBadParameter;
    std::vector<unsigned char> inner = request.der();
    // The BIO reads straight from inner without copying, so inner must stay unchanged until
    // CMS_final has run.
    BioPtr content(BIO_new_mem_buf(inner.data(), static_cast<int>(inner.size())));
    if (!content)
        return kLyXCryptoFailure;
    constexpr unsigned kFlags = CMS_BINARY | CMS_NOSMIMECAP;
    // Signed in two goes: the signing time is set before the signature covers it (OpenSSL
    // would put in the system clock's).
    CmsPtr cms(
        CMS_sign(confirmingCert.handle(), confirmingKey, nullptr, nullptr, kFlags | CMS_PARTIAL));
    // CMS_sign was given one certificate and key, so the signer is at index 0.
    CMS_SignerInfo* signer =
        cms ? sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0) : nullptr;
    Asn1TimePtr signingTime(ASN1_TIME_set(nullptr, signedAt));
    // ASN1_TIME_set chooses UTCTime or GeneralizedTime by the year, so the attribute takes its
    // type from the value. The length -1 tells OpenSSL that an ASN.1 string object is passed, not
    // raw bytes.
    if (!signer || !signingTime ||
        CMS_signed_add1_attr_by_NID(signer, NID_pkcs9_signingTime, signingTime->type,
                                    signingTime.get(), -1) != 1 ||
        CMS_final(cms.get(), content.get(), nullptr, kFlags) != 1)
        return kLyXCryptoFailure;
    // The parts are at hand: decoding the output again would only decode the same keys again.
    out.mutableCerts().clear();
    out.mutableCerts().addCopy(confirmingCert);
    out.request_ = request;
    out.cms_ = std::move(cms);
    return kResultOk;
}

// Uses the system clock's current time as the signing time.
TResult makeSignedReq(const TLyX509Req& request, EVP_PKEY* confirmingKey,
                      const TLyX509& confirmingCert, TLyXSignedReq& out) {
    return makeSignedReq(request, confirmingKey, confirmingCert, std::time(nullptr), out);
}

/*
 * Reads, describes and builds PKCS#10 certificate requests. The getters look up the subject, key,
 * extensions and attributes in the held OpenSSL request on each call, and describe gathers their
 * results into an HTML page. Building runs from makeX509Req through makeUnsignedX509Req, which
 * must fill in everything before the signature is made, because the signature covers it all. The
 * getters accept an object that holds no request and answer with an empty, zero, false or negative
 * value.
 */
#include "pkicore/x509req.h"

#include <baselib/translation.h>
#include "extensions.h"
#include "ossl_util.h"
#include "pkicore/htmlview.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/objtexts.h"
#include "pkicore/requestattributes.h"

using namespace pkicore;

namespace {

using ExtensionStackPtr =
    std::unique_ptr<STACK_OF(X509_EXTENSION), decltype([](STACK_OF(X509_EXTENSION) * s) {
                        // Frees the extensions together with the stack; freeing just the stack
                        // would leak them.
                        sk_X509_EXTENSION_pop_free(s, X509_EXTENSION_free);
                    })>;

// X509_REQ_get_extensions decodes a new stack on each call, which the caller owns, hence the
// owning return type.
ExtensionStackPtr requestExtensions(X509_REQ* request) {
    return ExtensionStackPtr(request ? X509_REQ_get_extensions(request) : nullptr);
}

// The attribute's first value, or null.
ASN1_TYPE* attributeValue(X509_REQ* request, const char* oid) {
    // The 1 makes OBJ_txt2obj accept only the dotted numeric form, not object names.
    Asn1ObjectPtr object(OBJ_txt2obj(oid, 1));
    if (!request || !object)
        return nullptr;
    int index = X509_REQ_get_attr_by_OBJ(request, object.get(), -1);
    if (index < 0)
        return nullptr;
    // The value still belongs to the request: don't free it, and don't use it after the request is
    // gone.
    return X509_ATTRIBUTE_get0_type(X509_REQ_get_attr(request, index), 0);
}

// Adds an attribute with one value of an ASN.1 type, given as its OpenSSL object.
bool addAttribute(X509_REQ* request, const char* oid, int type, const void* value) {
    // A length of -1 tells OpenSSL that value points to an ASN.1 object of the given type rather
    // than to raw bytes. OpenSSL stores a copy, so the caller keeps its object.
    Asn1ObjectPtr object(OBJ_txt2obj(oid, 1));
    return object && X509_REQ_add1_attr_by_OBJ(request, object.get(), type,
                                               static_cast<const unsigned char*>(value), -1) == 1;
}

}  // namespace

TLyX509Req::TLyX509Req() : TLyX509Base(lyxClassRequest) {}

// req_ is a counted reference, so copies share one request instead of duplicating it; changing it
// in place through one copy shows in the others.
TLyX509Req::TLyX509Req(const TLyX509Req& other) = default;

TLyX509Req& TLyX509Req::operator=(const TLyX509Req& other) = default;

TLyX509Req::~TLyX509Req() = default;

// Takes ownership of the request; the caller must not free it afterwards.
void TLyX509Req::assign(X509_REQ* request) {
    req_.reset(request, X509_REQ_free);
}

// A failed decode leaves the object empty: the request held before is dropped too.
TResult TLyX509Req::fromDER(const void* der, std::size_t length) {
    req_ = decodeWholeDer<X509ReqPtr>(d2i_X509_REQ, der, length);
    return req_ ? kResultOk : kLyXBadDer;
}

int TLyX509Req::toDER(unsigned char** out) const {
    return derOut(req_.get(), i2d_X509_REQ, out);
}

TLyX509Name TLyX509Req::getSubject() const {
    return TLyX509Name(req_ ? X509_REQ_get_subject_name(req_.get()) : nullptr);
}

std::string TLyX509Req::ownerName() const {
    TLyX509Name subject = getSubject();
    std::string name = subject.commonName();
    return name.empty() ? subject.text() : name;
}

std::vector<unsigned char> TLyX509Req::getKeyID() const {
    return req_ ? publicKeyId(X509_REQ_get_X509_PUBKEY(req_.get())) : std::vector<unsigned char>();
}

std::uint32_t TLyX509Req::kindFlags() const {
    ExtensionStackPtr extensions = requestExtensions(req_.get());
    return extensions ? kindFlagsFromExtensions(extensions.get()) : 0;
}

// The attribute wins over the extensions, which are read only if it is absent, not an INTEGER or
// out of range. -1 means that no profile was found.
int TLyX509Req::scanProfileID() const {
    if (ASN1_TYPE* value = attributeValue(req_.get(), LYX_OID_REQATTR_PROFILE);
        value && value->type == V_ASN1_INTEGER) {
        long number = ASN1_INTEGER_get(value->value.integer);
        // ASN1_INTEGER_get gives -1 for a value that doesn't fit a long, and the lower bound drops
        // that as well. The upper bound keeps the cast exact: 0x7FFFFFFF passes, 0x80000000
        // doesn't.
        if (number >= 0 && number <= 0x7FFFFFFF)
            return static_cast<int>(number);
    }
    ExtensionStackPtr extensions = requestExtensions(req_.get());
    return extensions ? profileFromExtensions(extensions.get()) : -1;
}

bool TLyX509Req::isPretermChanged() const {
    ASN1_TYPE* value = attributeValue(req_.get(), LYX_OID_REQATTR_PRETERM);
    return value && value->type == V_ASN1_BOOLEAN && value->value.boolean;
}

// Checks the signature with the key inside the request itself. Success shows that the signer held
// the matching private key, not who the signer is.
bool TLyX509Req::verifySelf() const {
    return req_ && X509_REQ_verify(req_.get(), X509_REQ_get0_pubkey(req_.get())) == 1;
}

void TLyX509Req::htmlDescription(std::string& text, int forPrint) const {
    TLyXHtmlPage page(text, forPrint);
    page.title(keyCaption(true));
    describe(page);
    page.finish();
}

void TLyX509Req::describe(TLyXHtmlPage& page) const {
    if (!req_) {
        page.row(vdnTranslateString("Состояние"), vdnTranslateString("Объект пуст"));
        return;
    }
    page.row(vdnTranslateString("Владелец"), ownerName());
    page.row(vdnTranslateString("Субъект"), getSubject().text());
    page.row(vdnTranslateString("Ключ"), keyDescription(X509_REQ_get0_pubkey(req_.get())));
    page.row(vdnTranslateString("Идентификатор ключа"), getKeyIDStr());
    page.row(vdnTranslateString("Назначение"), getFlagsDescriprion(kindFlags()));
    // 0 is a valid profile, so the test is for a negative number, not for zero.
    if (int profile = scanProfileID(); profile >= 0)
        page.row(vdnTranslateString("Профиль"), profileText(profile));
    page.row(vdnTranslateString("Досрочная смена ключей"),
             isPretermChanged() ? vdnTranslateString("Да") : vdnTranslateString("Нет"));
    page.row(vdnTranslateString("Подпись запроса"),
             verifySelf() ? vdnTranslateString("Верна") : vdnTranslateString("Неверна"));
    if (status())
        page.row(vdnTranslateString("Статус"), getXStatusText(status()));
    ExtensionStackPtr extensions = requestExtensions(req_.get());
    if (extensions)
        describeExtensions(page, extensions.get());
}

pkicore::EvpPkeyPtr makeLyXKeyPair() {
    return EvpPkeyPtr(EVP_EC_gen("P-256"));
}

// Works on a local request and hands it over in the last step, so out is unchanged after a
// failure.
TResult makeUnsignedX509Req(EVP_PKEY* publicKey, const TLyXReqParams& params, TLyX509Req& out) {
    if (!publicKey)
        return kLyXBadParameter;
    X509ReqPtr request(X509_REQ_new());
    // Version 1 of PKCS#10 is encoded as 0.
    if (!request || X509_REQ_set_version(request.get(), 0) != 1 ||
        X509_REQ_set_pubkey(request.get(), publicKey) != 1)
        return kLyXCryptoFailure;
    X509_NAME* subject = X509_REQ_get_subject_name(request.get());
    for (const auto& [field, value] : params.subject) {
        // The last arguments, -1 and 0, append each pair as a name component of its own, so the
        // subject keeps the order of params.subject.
        if (X509_NAME_add_entry_by_txt(subject, field.c_str(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<int>(value.size()), -1, 0) != 1)
            return kLyXBadParameter;
    }
    ExtensionStackPtr extensions(sk_X509_EXTENSION_new_null());
    if (!extensions)
        return kLyXCryptoFailure;
    if (params.keyUsage) {
        Asn1BitStringPtr usage(ASN1_BIT_STRING_new());
        for (int bit = 0; bit < 9; ++bit) {
            // KU_* values put bit 0 (digitalSignature) at 0x80, bit 8 (decipherOnly) at 0x8000.
            unsigned mask = bit < 8 ? 0x80u >> bit : 0x8000u;
            // For example keyCertSign, 0x04, is met at bit 5, because 0x80 >> 5 is 0x04.
            if ((params.keyUsage & mask) && ASN1_BIT_STRING_set_bit(usage.get(), bit, 1) != 1)
                return kLyXCryptoFailure;
        }
        X509ExtPtr extension(X509V3_EXT_i2d(NID_key_usage, 1, usage.get()));
        if (!extension || !sk_X509_EXTENSION_push(extensions.get(), extension.get()))
            return kLyXCryptoFailure;
        // After a successful push the stack owns the extension. Releasing it earlier would leak it
        // if the push failed, and not releasing it would free it twice.
        extension.release();
    }
    // With no extensions the call is skipped, so the request doesn't carry an empty extension
    // attribute.
    if (sk_X509_EXTENSION_num(extensions.get()) > 0 &&
        X509_REQ_add_extensions(request.get(), extensions.get()) != 1)
        return kLyXCryptoFailure;
    if (params.profileId >= 0) {
        Asn1IntegerPtr number(ASN1_INTEGER_new());
        if (!number || ASN1_INTEGER_set(number.get(), params.profileId) != 1 ||
            !addAttribute(request.get(), LYX_OID_REQATTR_PROFILE, V_ASN1_INTEGER, number.get()))
            return kLyXCryptoFailure;
    }
    // A BOOLEAN attribute is TRUE for any non-null value.
    static const unsigned char kTrue = 0xFF;
    if (params.pretermChange &&
        !addAttribute(request.get(), LYX_OID_REQATTR_PRETERM, V_ASN1_BOOLEAN, &kTrue))
        return kLyXCryptoFailure;
    out.assign(request.release());
    return kResultOk;
}

TResult makeX509Req(EVP_PKEY* key, const TLyXReqParams& params, TLyX509Req& out) {
    TLyX509Req request;
    if (TResult code = makeUnsignedX509Req(key, params, request); isErrorCode(code))
        return code;
    // X509_REQ_sign returns the signature's size, so success is any positive number rather than 1.
    // The key must hold its private part here, while makeUnsignedX509Req needs just the public
    // one.
    if (X509_REQ_sign(request.handle(), key, EVP_sha256()) <= 0)
        return kLyXCryptoFailure;
    out = request;
    return kResultOk;
}

// Objects of a container on a token (CKA_ID = the key identifier):
//   key pairs "lyx-sign", "lyx-ka"      the current keys
//   certificates of the same labels     their certificates
//   certificates "lyx-ca", "lyx-retired" the other certificates
// A commit creates the objects that are new before it destroys those that went away.
#include "tokenstorage.h"

#include "devicepaths.h"
#include "pkiapi/codes.h"
#include "pkiapi/devices.h"

#include <tokenstore/tokenstore.h>

#include <openssl/x509.h>

#include <memory>

namespace pkiapi {
namespace {

constexpr const char* kLabelSign = "lyx-sign";
constexpr const char* kLabelKa = "lyx-ka";
constexpr const char* kLabelCa = "lyx-ca";
constexpr const char* kLabelRetired = "lyx-retired";

const char* labelOf(TLyXKeyPurpose purpose) {
    return purpose == TLyXKeyPurpose::signature ? kLabelSign : kLabelKa;
}

TCP11ObjectFilter filterOf(CK_OBJECT_CLASS objectClass, std::optional<TCString> label,
                           std::optional<TCP11Bytes> id = std::nullopt) {
    TCP11ObjectFilter filter;
    filter.objectClass = objectClass;
    filter.label = std::move(label);
    filter.id = std::move(id);
    return filter;
}

TResult readCertificates(TCP11Token& token, const char* label, TLyX509List& out) {
    std::vector<CK_OBJECT_HANDLE> found;
    if (TResult code = token.findObjects(filterOf(CKO_CERTIFICATE, label), found);
        isErrorCode(code)) {
        return code;
    }
    for (CK_OBJECT_HANDLE object : found) {
        TCP11Bytes der;
        TLyX509 cert;
        if (isErrorCode(token.readValue(object, der)) ||
            isErrorCode(cert.fromDER(der.data(), der.size()))) {
            return kLyXTokenNoContainer;
        }
        out.addCopy(cert);
    }
    return 0;
}

TResult readCurrentKey(TCP11Token& token, TLyXKeyPurpose purpose,
                       std::optional<TLyXCurrentKey>& out) {
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    if (token.findObject(filterOf(CKO_PRIVATE_KEY, labelOf(purpose)), privateKey) != 0) {
        return 0;
    }
    TCP11Bytes id, spki;
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
    if (TResult code = token.readId(privateKey, id); isErrorCode(code)) {
        return code;
    }
    if (isErrorCode(token.findObject(filterOf(CKO_PUBLIC_KEY, std::nullopt, id), publicKey)) ||
        isErrorCode(token.publicKeyDer(publicKey, spki))) {
        return kLyXTokenNoContainer;
    }
    const unsigned char* cursor = spki.data();
    TLyXKeyPtr key = adoptKey(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(spki.size())));
    if (!key) {
        return kLyXTokenNoContainer;
    }
    TLyXCurrentKey current{{key, id}, {}};
    TLyX509List certs;
    std::vector<CK_OBJECT_HANDLE> found;
    if (TResult code = readCertificates(token, labelOf(purpose), certs); isErrorCode(code)) {
        return code;
    }
    for (int i = 0; i < certs.count(); ++i) {
        if (EVP_PKEY_eq(key.get(), X509_get0_pubkey(certs.at(i)->handle())) == 1) {
            current.certificate = *certs.at(i);
        }
    }
    out = std::move(current);
    return 0;
}

// The certificate objects a key set asks for: label, id, DER.
struct CertObject {
    TCString label;
    TCP11Bytes id;
    TCP11Bytes der;
};

std::vector<CertObject> certObjectsOf(const TLyXKeySet& keys) {
    std::vector<CertObject> objects;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        const auto& current = keys.currentOf(purpose);
        if (current && current->certificate) {
            std::vector<unsigned char> der = current->certificate->der();
            objects.push_back({labelOf(purpose), current->key.tokenId, {der.begin(), der.end()}});
        }
    }
    auto addList = [&objects](const TLyX509List& list, const char* label) {
        for (int i = 0; i < list.count(); ++i) {
            std::vector<unsigned char> der = list.at(i)->der();
            std::vector<unsigned char> id = list.at(i)->getKeyID();
            objects.push_back({label, {id.begin(), id.end()}, {der.begin(), der.end()}});
        }
    };
    addList(keys.certificates, kLabelCa);
    addList(keys.retired, kLabelRetired);
    return objects;
}

class TokenStorage : public TLyXStorage {
  public:
    TokenStorage(TCString path, std::unique_ptr<TCP11Token> token)
        : path_(std::move(path)), token_(std::move(token)) {}

    bool isFile() const override { return false; }
    TCString location() const override { return path_; }

    TResult write(const TLyXKeySet& keys, const TCString&) override {
        TCP11ProgressScope progress("Запись контейнера ключей на носитель");
        std::vector<CK_OBJECT_HANDLE> before;
        for (const char* label : {kLabelSign, kLabelKa, kLabelCa, kLabelRetired}) {
            std::vector<CK_OBJECT_HANDLE> found;
            if (TResult code = token_->findObjects(filterOf(CKO_CERTIFICATE, label), found);
                isErrorCode(code)) {
                return code;
            }
            before.insert(before.end(), found.begin(), found.end());
        }
        for (const CertObject& object : certObjectsOf(keys)) {
            if (TResult code = token_->createCertificate(object.label, object.id, object.der);
                isErrorCode(code)) {
                return code;
            }
        }
        for (CK_OBJECT_HANDLE old : before) {
            if (TResult code = token_->destroyObject(old); isErrorCode(code)) {
                return code;
            }
        }
        return 0;
    }

    TResult makeKey(TLyXKeyPurpose, TLyXKey&) override { return kLyXDeviceUnsupported; }
    void dropKeys(const TLyXKeySet&, const TLyXKeySet&) override {}

    TResult sign(const TLyXKey& key, const void* data, std::size_t length, TLyXBytes& signature) {
        CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
        if (TResult code = token_->findObject(filterOf(CKO_PRIVATE_KEY, std::nullopt, key.tokenId),
                                              privateKey);
            isErrorCode(code)) {
            return code;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return token_->signEcdsaSha256(privateKey, TCP11Bytes(bytes, bytes + length), signature);
    }

  private:
    TCString path_;
    std::unique_ptr<TCP11Token> token_;
};

TResult openToken(const TCString& path, const TCString& pin, std::unique_ptr<TCP11Token>& token) {
    TCP11Slot slot;
    if (TResult code = findDeviceSlot(path, slot); isErrorCode(code)) {
        return code;
    }
    auto opened = std::make_unique<TCP11Token>();
    if (TResult code = opened->startSession(slot, true); isErrorCode(code)) {
        return code;
    }
    if (TResult code = opened->login(pin, false); isErrorCode(code)) {
        return code == p11ResultCode(CKR_PIN_INCORRECT) ? kLyXWrongPassword : code;
    }
    token = std::move(opened);
    return 0;
}

}  // namespace

TResult loadTokenContainer(const TCString& path, const TCString& pin, TLyXKeySet& keys,
                           std::unique_ptr<TLyXStorage>& storage) {
    if (mediaTypeOf(LyX_GetContainerType(path)) < 0) {
        return kLyXUnknownDevice;
    }
    TCP11ProgressScope progress("Чтение контейнера ключей с носителя");
    std::unique_ptr<TCP11Token> token;
    if (TResult code = openToken(path, pin, token); isErrorCode(code)) {
        return code;
    }
    TLyXKeySet loaded;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (TResult code = readCurrentKey(*token, purpose, loaded.currentOf(purpose));
            isErrorCode(code)) {
            return code;
        }
    }
    if (TResult code = readCertificates(*token, kLabelCa, loaded.certificates); isErrorCode(code)) {
        return code;
    }
    if (TResult code = readCertificates(*token, kLabelRetired, loaded.retired); isErrorCode(code)) {
        return code;
    }
    if (!loaded.currentOf(TLyXKeyPurpose::signature) &&
        !loaded.currentOf(TLyXKeyPurpose::keyAgreement)) {
        return kLyXTokenNoContainer;
    }
    keys = std::move(loaded);
    storage = std::make_unique<TokenStorage>(path, std::move(token));
    return 0;
}

TResult tokenSign(TLyXStorage& storage, const TLyXKey& key, const void* data, std::size_t length,
                  TLyXBytes& derSignature) {
    auto* token = dynamic_cast<TokenStorage*>(&storage);
    return token ? token->sign(key, data, length, derSignature) : kLyXDeviceUnsupported;
}

TResult cleanTokenContainer(const TCString& path, const TCString& pin) {
    TCP11ProgressScope progress("Удаление ключей с носителя");
    std::unique_ptr<TCP11Token> token;
    if (TResult code = openToken(path, pin, token); isErrorCode(code)) {
        return code;
    }
    for (const char* label : {kLabelSign, kLabelKa, kLabelCa, kLabelRetired}) {
        TCP11ObjectFilter filter;
        filter.label = label;
        if (TResult code = token->destroyObjects(filter); isErrorCode(code)) {
            return code;
        }
    }
    return 0;
}

TResult signRecordFromDer(const TCIdentifier& keyId, const TLyXBytes& derSignature,
                          TLyXSign& sign) {
    // SEQUENCE { OCTET STRING keyId, OID ecdsa-with-SHA256, OCTET STRING signature }
    static const std::uint8_t kAlgorithm[] = {0x06, 0x08, 0x2A, 0x86, 0x48,
                                              0xCE, 0x3D, 0x04, 0x03, 0x02};
    auto appendLength = [](TLyXBytes& out, std::size_t length) {
        if (length < 0x80) {
            out.push_back(static_cast<std::uint8_t>(length));
        } else if (length < 0x100) {
            out.insert(out.end(), {0x81, static_cast<std::uint8_t>(length)});
        } else {
            out.insert(out.end(), {0x82, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length & 0xFF)});
        }
    };
    TLyXBytes body;
    body.push_back(0x04);
    appendLength(body, keyId.length());
    body.insert(body.end(), keyId.bytes().begin(), keyId.bytes().end());
    body.insert(body.end(), std::begin(kAlgorithm), std::end(kAlgorithm));
    body.push_back(0x04);
    appendLength(body, derSignature.size());
    body.insert(body.end(), derSignature.begin(), derSignature.end());
    TLyXBytes record{0x30};
    appendLength(record, body.size());
    record.insert(record.end(), body.begin(), body.end());
    return sign.fromDER(record.data(), record.size());
}

}  // namespace pkiapi

/*
 * Converts a key set to a PKCS#12 file and back. Writing sorts the content into two safes, one for
 * certificates and requests and one for keys, labels each bag with its role, and puts a MAC over
 * the whole. Reading checks the MAC, flattens the bags of the safes into a plain list, and only
 * then assembles the roles, so the order of bags in the file does not decide which certificate
 * meets which key. Failures are told apart through OpenSSL's error queue, which therefore has to
 * be free of older errors before a decryption is tried.
 */
#include "pkcs12codec.h"

#include "containerroles.h"
#include "pkiapi/codes.h"

#include <baselib/deleter.h>
#include <pkicore/kindflags.h>
#include <pkicore/oids.h>

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <map>
#include <mutex>

namespace pkiapi {
namespace {

constexpr const char* kRequestBagOid = LYX_OID_ARC ".5.1";

// The stacks own their elements.
void freeBags(STACK_OF(PKCS12_SAFEBAG) * bags) {
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
}
void freeSafes(STACK_OF(PKCS7) * safes) {
    sk_PKCS7_pop_free(safes, PKCS7_free);
}
using BagStack = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), TCFreeDeleter<freeBags>>;
using SafeStack = std::unique_ptr<STACK_OF(PKCS7), TCFreeDeleter<freeSafes>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, TCFreeDeleter<PKCS12_free>>;
using P8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, TCFreeDeleter<PKCS8_PRIV_KEY_INFO_free>>;

// OpenSSL's object table is shared by the whole process, so the type is looked up first and
// created only if it is not there yet. call_once keeps two threads from registering it twice.
int requestBagNid() {
    static std::once_flag once;
    static int nid = NID_undef;
    std::call_once(once, [] {
        nid = OBJ_txt2nid(kRequestBagOid);
        if (nid == NID_undef) {
            nid = OBJ_create(kRequestBagOid, "lyxSignedRequest", "LyX signed certificate request");
        }
    });
    return nid;
}

// Files exported by older tools are encrypted with RC2 or DES, which OpenSSL 3 keeps in its
// legacy provider; the default provider stays in use beside it.
// Unloaded at exit, before OpenSSL's own clean-up (registered earlier, so run later).
using ProviderPtr = std::unique_ptr<OSSL_PROVIDER, TCFreeDeleter<OSSL_PROVIDER_unload>>;

void loadLegacyProvider() {
    static ProviderPtr legacy;
    static std::once_flag once;
    std::call_once(once, [] {
        // The last argument keeps the fallback to the default provider. Where the legacy provider
        // cannot be loaded this is no failure by itself; the error is cleared so that
        // decryptionFailure does not later take it for the cause of another problem.
        legacy.reset(OSSL_PROVIDER_try_load(nullptr, "legacy", 1));
        ERR_clear_error();
    });
}

// Why OpenSSL could not decrypt or check the file: an algorithm it cannot use here, or else the
// password (the queue of errors tells them apart).
TResult decryptionFailure() {
    // Takes errors off the queue oldest first until one names a missing algorithm. If none does,
    // or the queue is empty, the password is blamed.
    for (unsigned long error = ERR_get_error(); error != 0; error = ERR_get_error()) {
        const int reason = ERR_GET_REASON(error);
        if (reason == ERR_R_UNSUPPORTED ||
            (ERR_GET_LIB(error) == ERR_LIB_EVP &&
             (reason == EVP_R_UNSUPPORTED_CIPHER || reason == EVP_R_UNKNOWN_CIPHER ||
              reason == EVP_R_UNKNOWN_PBE_ALGORITHM || reason == EVP_R_UNSUPPORTED_PRF ||
              reason == EVP_R_UNSUPPORTED_KEY_DERIVATION_FUNCTION))) {
            ERR_clear_error();
            return kLyXUnsupportedEncryption;
        }
    }
    return kLyXWrongPassword;
}

// Accepts a null bag so that the result of a PKCS12_add_ call can be passed straight in. The bag
// already belongs to its stack, so nothing is freed here on failure. An empty keyId writes no
// localKeyID, as for CA and retired certificates.
bool markBag(PKCS12_SAFEBAG* bag, const char* role, const TLyXBytes& keyId) {
    if (bag == nullptr || PKCS12_add_friendlyname_utf8(bag, role, -1) != 1) {
        return false;
    }
    return keyId.empty() || PKCS12_add_localkeyid(bag, const_cast<unsigned char*>(keyId.data()),
                                                  static_cast<int>(keyId.size())) == 1;
}

bool addCert(STACK_OF(PKCS12_SAFEBAG) * *bags, const TLyX509& cert, const char* role,
             const TLyXBytes& keyId) {
    return markBag(PKCS12_add_cert(bags, cert.handle()), role, keyId);
}

bool addKey(STACK_OF(PKCS12_SAFEBAG) * *bags, const TLyXKey& key, const char* role,
            const std::string& password) {
    if (!key.key) {
        return false;
    }
    // The key is encrypted inside its own bag, which is why encodePkcs12 can put these bags into a
    // safe without encryption.
    PKCS12_SAFEBAG* bag = PKCS12_add_key(bags, key.key.get(), 0, PKCS12_DEFAULT_ITER,
                                         NID_aes_256_cbc, password.c_str());
    return markBag(bag, role, keyIdentifierOf(key.key.get()));
}

bool addRequest(STACK_OF(PKCS12_SAFEBAG) * *bags, const TLyXSignedReq& request, const char* role,
                const TLyXBytes& keyId) {
    std::vector<unsigned char> der = request.der();
    if (der.empty()) {
        return false;
    }
    PKCS12_SAFEBAG* bag =
        PKCS12_add_secret(bags, requestBagNid(), der.data(), static_cast<int>(der.size()));
    return markBag(bag, role, keyId);
}

std::string friendlyName(const PKCS12_SAFEBAG* bag) {
    char* name = PKCS12_get_friendlyname(const_cast<PKCS12_SAFEBAG*>(bag));
    if (name == nullptr) {
        return {};
    }
    std::string text(name);
    OPENSSL_free(name);
    return text;
}

// An attribute that is absent or not an octet string counts as no identifier, and assemble then
// never pairs the bag by it.
TLyXBytes localKeyId(const PKCS12_SAFEBAG* bag) {
    const ASN1_TYPE* value = PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
    if (value == nullptr || value->type != V_ASN1_OCTET_STRING) {
        return {};
    }
    const ASN1_OCTET_STRING* id = value->value.octet_string;
    return TLyXBytes(id->data, id->data + id->length);
}

// What the bags of a file hold, before the roles are assembled.
struct LooseBag {
    // One bag of the file: its two labels and one of key, cert or request.
    std::string role;
    TLyXBytes keyId;
    TLyXKeyPtr key;
    std::optional<TLyX509> cert;
    std::optional<TLyXSignedReq> request;
};

// Adds at most one entry to out. A bag of a foreign type returns 0 without an entry, so the rest
// of the file still loads, while a bag of a known type that cannot be read ends the loading with
// an error.
TResult readBag(const PKCS12_SAFEBAG* bag, const char* pass, int passLength,
                std::vector<LooseBag>& out) {
    LooseBag loose{friendlyName(bag), localKeyId(bag), {}, {}, {}};
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_keyBag:
            loose.key = adoptKey(EVP_PKCS82PKEY(PKCS12_SAFEBAG_get0_p8inf(bag)));
            break;
        case NID_pkcs8ShroudedKeyBag: {
            P8Ptr info(PKCS12_decrypt_skey(bag, pass, passLength));
            if (!info) {
                return decryptionFailure();
            }
            loose.key = adoptKey(EVP_PKCS82PKEY(info.get()));
            break;
        }
        case NID_certBag: {
            if (PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate) {
                return 0;
            }
            pkicore::X509Ptr cert(PKCS12_SAFEBAG_get1_cert(bag));
            if (!cert) {
                return kLyXNotContainer;
            }
            loose.cert.emplace(cert.get());
            break;
        }
        case NID_secretBag: {
            // Our type must be registered before the bag's type is looked up.
            const int requestNid = requestBagNid();
            const ASN1_TYPE* value = PKCS12_SAFEBAG_get0_bag_obj(bag);
            if (OBJ_obj2nid(PKCS12_SAFEBAG_get0_bag_type(bag)) != requestNid || value == nullptr ||
                value->type != V_ASN1_OCTET_STRING) {
                return 0;
            }
            TLyXSignedReq request;
            if (isErrorCode(
                    request.fromDER(value->value.octet_string->data,
                                    static_cast<std::size_t>(value->value.octet_string->length)))) {
                return kLyXNotContainer;
            }
            loose.request = std::move(request);
            break;
        }
        default:
            return 0;  // bags of other kinds are not ours to keep
    }
    // Catches both kinds of key bag whose content could be opened but did not turn into a usable
    // key.
    if (PKCS12_SAFEBAG_get_nid(bag) != NID_certBag &&
        PKCS12_SAFEBAG_get_nid(bag) != NID_secretBag && !loose.key) {
        return kLyXNotContainer;
    }
    out.push_back(std::move(loose));
    return 0;
}

// A passLength of -1 lets OpenSSL measure the text; a null pass with length 0 means no password at
// all. The same pair has to serve the safes and the key bags within them.
TResult readSafes(PKCS12* p12, const char* pass, int passLength, std::vector<LooseBag>& bags) {
    SafeStack safes(PKCS12_unpack_authsafes(p12));
    if (!safes) {
        return kLyXNotContainer;
    }
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes.get(), i);
        BagStack contents;
        int type = OBJ_obj2nid(safe->type);
        if (type == NID_pkcs7_data) {
            contents.reset(PKCS12_unpack_p7data(safe));
        } else if (type == NID_pkcs7_encrypted) {
            contents.reset(PKCS12_unpack_p7encdata(safe, pass, passLength));
            if (!contents) {
                return decryptionFailure();
            }
        } else {
            // Safes that are neither plain nor password-encrypted are passed over.
            continue;
        }
        if (!contents) {
            return kLyXNotContainer;
        }
        for (int j = 0; j < sk_PKCS12_SAFEBAG_num(contents.get()); ++j) {
            if (TResult code =
                    readBag(sk_PKCS12_SAFEBAG_value(contents.get(), j), pass, passLength, bags);
                isErrorCode(code)) {
                return code;
            }
        }
    }
    return 0;
}

// EVP_PKEY_eq also has negative results, for keys of different types or an unsupported comparison,
// so only 1 counts as a match.
bool sameKey(const TLyXKeyPtr& key, const TLyX509& cert) {
    return key && EVP_PKEY_eq(key.get(), X509_get0_pubkey(cert.handle())) == 1;
}

// Key agreement needs that flag without the signature flag; a certificate with both flags or with
// neither goes to the signature purpose.
TLyXKeyPurpose purposeOfCert(const TLyX509& cert) {
    std::uint32_t kind = cert.kindFlags();
    return (kind & lyxKindKeyAgreement) != 0 && (kind & lyxKindSignature) == 0
               ? TLyXKeyPurpose::keyAgreement
               : TLyXKeyPurpose::signature;
}

// Works in two passes: first the keys find their places by role, then requests and certificates
// are matched to them. Keys with an unknown role, or whose place is already taken, wait in
// looseKeys for a certificate with the same public key. looseKeys points into bags, so bags must
// not grow or shrink here.
TResult assemble(std::vector<LooseBag>& bags, TLyXKeySet& keys) {
    std::vector<LooseBag*> looseKeys;
    for (LooseBag& bag : bags) {
        if (!bag.key) {
            continue;
        }
        bool placed = false;
        for (TLyXKeyPurpose purpose : kKeyPurposes) {
            if (bag.role == currentRoleOf(purpose) && !keys.currentOf(purpose)) {
                keys.currentOf(purpose) = TLyXCurrentKey{{bag.key, {}}, {}};
                placed = true;
            } else if (bag.role == pendingRoleOf(purpose) && !keys.pendingOf(purpose)) {
                keys.pendingOf(purpose) = TLyXPendingKey{{bag.key, {}}, {}};
                placed = true;
            }
        }
        if (!placed) {
            looseKeys.push_back(&bag);
        }
    }
    for (LooseBag& bag : bags) {
        if (bag.request) {
            for (TLyXKeyPurpose purpose : kKeyPurposes) {
                auto& pending = keys.pendingOf(purpose);
                if (bag.role == pendingRoleOf(purpose) && pending) {
                    // The identifier is computed anew from the key itself, so a request filed
                    // under the right role but made for another key is refused.
                    if (bag.request->getKeyID() != keyIdentifierOf(pending->key.key.get())) {
                        return kLyXKeyMismatch;
                    }
                    pending->request = *bag.request;
                }
            }
            continue;
        }
        if (!bag.cert) {
            continue;
        }
        const TLyX509& cert = *bag.cert;
        bool placed = false;
        for (TLyXKeyPurpose purpose : kKeyPurposes) {
            auto& current = keys.currentOf(purpose);
            if (bag.role == currentRoleOf(purpose) && current) {
                // The role label alone is not enough: the certificate must also carry the public
                // key of the key it is stored with.
                if (!sameKey(current->key.key, cert)) {
                    return kLyXKeyMismatch;
                }
                current->certificate = cert;
                placed = true;
            }
        }
        for (auto it = looseKeys.begin(); !placed && it != looseKeys.end(); ++it) {
            TLyXKeyPurpose purpose = purposeOfCert(cert);
            // A shared localKeyID claims that the two belong together, so different public keys
            // are an error here. Without that claim a differing key is just not the right one, and
            // the search goes on.
            const bool paired = !bag.keyId.empty() && bag.keyId == (*it)->keyId;
            if (paired && !sameKey((*it)->key, cert)) {
                return kLyXKeyMismatch;
            }
            // Equal public keys are enough even without a localKeyID. If the purpose already has a
            // current key, the certificate ends up among the others below.
            if (sameKey((*it)->key, cert) && !keys.currentOf(purpose)) {
                keys.currentOf(purpose) = TLyXCurrentKey{{(*it)->key, {}}, cert};
                looseKeys.erase(it);
                placed = true;
            }
        }
        if (!placed) {
            (bag.role == kRoleRetired ? keys.retired : keys.certificates).addCopy(cert);
        }
    }
    // A new key without its request is of no use: the request cannot be made again for it.
    for (auto& pending : keys.pending) {
        if (pending && pending->request.empty()) {
            pending.reset();
        }
    }
    return keys.empty() ? kLyXNotContainer : 0;
}

}  // namespace

// Each step runs only while ok holds, so the first failure stops further additions but still
// reaches the common release of the stacks. A key set without content produces no safe and ends in
// kLyXCryptoFailure; out is written only on success.
TResult encodePkcs12(const TLyXKeySet& keys, const std::string& password, TLyXBytes& out) {
    BagStack certBags, keyBags;
    STACK_OF(PKCS12_SAFEBAG)* certs = nullptr;
    STACK_OF(PKCS12_SAFEBAG)* keyList = nullptr;
    bool ok = true;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (const auto& current = keys.currentOf(purpose)) {
            TLyXBytes id = keyIdentifierOf(current->key.key.get());
            ok = ok && addKey(&keyList, current->key, currentRoleOf(purpose), password);
            if (current->certificate) {
                ok = ok && addCert(&certs, *current->certificate, currentRoleOf(purpose), id);
            }
        }
        if (const auto& pending = keys.pendingOf(purpose)) {
            TLyXBytes id = keyIdentifierOf(pending->key.key.get());
            ok = ok && addKey(&keyList, pending->key, pendingRoleOf(purpose), password);
            ok = ok && addRequest(&certs, pending->request, pendingRoleOf(purpose), id);
        }
    }
    for (int i = 0; i < keys.certificates.count(); ++i) {
        ok = ok && addCert(&certs, *keys.certificates.at(i), kRoleCa, {});
    }
    for (int i = 0; i < keys.retired.count(); ++i) {
        ok = ok && addCert(&certs, *keys.retired.at(i), kRoleRetired, {});
    }
    // The add functions create and may replace the raw stacks, so ownership passes to the smart
    // pointers only now, and before the test of ok, so that a failure frees them too.
    certBags.reset(certs);
    keyBags.reset(keyList);
    if (!ok) {
        return kLyXCryptoFailure;
    }
    STACK_OF(PKCS7)* safeList = nullptr;
    if (certBags && PKCS12_add_safe(&safeList, certBags.get(), NID_aes_256_cbc, PKCS12_DEFAULT_ITER,
                                    password.c_str()) != 1) {
        ok = false;
    }
    // The -1 stores this safe unencrypted, since each key bag is already encrypted under the
    // password.
    if (ok && keyBags && PKCS12_add_safe(&safeList, keyBags.get(), -1, 0, nullptr) != 1) {
        ok = false;
    }
    SafeStack safes(safeList);
    if (!ok || !safes) {
        return kLyXCryptoFailure;
    }
    Pkcs12Ptr p12(PKCS12_add_safes(safes.get(), 0));
    // The null salt of length 0 makes OpenSSL draw a random one, and the null digest selects its
    // default.
    if (!p12 || PKCS12_set_mac(p12.get(), password.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER,
                               nullptr) != 1) {
        return kLyXCryptoFailure;
    }
    // A null pointer makes i2d_PKCS12 allocate the output, which is released with OPENSSL_free
    // after the copy.
    unsigned char* der = nullptr;
    int length = i2d_PKCS12(p12.get(), &der);
    if (length <= 0) {
        return kLyXCryptoFailure;
    }
    out.assign(der, der + length);
    OPENSSL_free(der);
    return 0;
}

// Loads into a local set and moves it to keys at the very end, so a failure leaves the caller's
// keys unchanged.
TResult decodePkcs12(const void* data, std::size_t length, const std::string& password,
                     TLyXKeySet& keys) {
    const auto* cursor = static_cast<const unsigned char*>(data);
    Pkcs12Ptr p12(d2i_PKCS12(nullptr, &cursor, static_cast<long>(length)));
    if (!p12) {
        ERR_clear_error();
        return kLyXNotContainer;
    }
    loadLegacyProvider();
    // An empty password may have been applied as no password at all (NULL) by other tools.
    const char* pass = password.c_str();
    // Without a MAC a wrong password can show only when something is decrypted, in readSafes.
    if (PKCS12_mac_present(p12.get())) {
        if (PKCS12_verify_mac(p12.get(), pass, -1) != 1) {
            // A failed check may also come from an algorithm that cannot be used here; that answer
            // goes out at once, as another form of the password would not help.
            if (TResult code = decryptionFailure(); code != kLyXWrongPassword) {
                return code;
            }
            if (!password.empty() || PKCS12_verify_mac(p12.get(), nullptr, 0) != 1) {
                ERR_clear_error();
                return kLyXWrongPassword;
            }
            // The form that passed the MAC check has to be used for decryption as well, because an
            // empty text and NULL lead to different keys.
            pass = nullptr;
        }
    }
    std::vector<LooseBag> bags;
    TLyXKeySet loaded;
    TResult code = readSafes(p12.get(), pass, pass ? -1 : 0, bags);
    if (!isErrorCode(code)) {
        code = assemble(bags, loaded);
    }
    // Leaves no errors of this file in the thread's queue, where a later call could mistake them
    // for its own.
    ERR_clear_error();
    if (isErrorCode(code)) {
        return code;
    }
    keys = std::move(loaded);
    return 0;
}

}  // namespace pkiapi

/*
 * Implements a container object that loads keys, certificates and pending requests from a file or
 * a token, then answers queries and makes changes on them. The load picks the reader by the path
 * and hands the result to the context state, which the other operations share. Certificate changes
 * run through applyChange, so a failed step or write restores the key set, while a password change
 * does its own rollback. Returned certificate and request pointers refer into that state and must
 * not be kept across a load or a change.
 */
#include "certinstall.h"
#include "contextstate.h"
#include "pkiapi/codes.h"
#include "pkiapi/container.h"
#include "pkiapi/devices.h"
#include "tokenstorage.h"

#include <tokenstore/settings.h>

#include <cstring>

using pkiapi::TLyXKeyPurpose;
using pkiapi::TLyXKeySet;

namespace {

// Stored requests in their fixed order: signature first.
std::vector<const TLyXSignedReq*> storedRequests(const TLyXKeySet& keys) {
    // The pointers refer into the key set itself, so they hold only while its pending entries stay
    // in place.
    std::vector<const TLyXSignedReq*> requests;
    for (const auto& pending : keys.pending) {
        if (pending) {
            requests.push_back(&pending->request);
        }
    }
    return requests;
}

TResult copyOut(const std::vector<unsigned char>& der, void* buffer, unsigned* length) {
    // The capacity is read before the same variable receives the needed size. With a capacity of
    // 100 and 300 bytes of data, length becomes 300 and the result is kLyXBufferTooSmall. A null
    // buffer asks for the size alone and succeeds.
    const unsigned capacity = *length;
    *length = static_cast<unsigned>(der.size());
    if (buffer == nullptr) {
        return 0;
    }
    if (capacity < der.size()) {
        return kLyXBufferTooSmall;
    }
    std::memcpy(buffer, der.data(), der.size());
    return 0;
}

// The untyped source must point to a TLyX509Csp, since the cast cannot check it. Certificates of
// the current keys go in ahead of the others.
bool certificatesOfContainer(void* source, TLyX509List& certificates) {
    const auto* csp = static_cast<const TLyX509Csp*>(source);
    if (csp == nullptr) {
        return false;
    }
    const TLyXKeySet& keys = csp->container()->state().keys;
    for (const auto& current : keys.current) {
        if (current && current->certificate) {
            certificates.addCopy(*current->certificate);
        }
    }
    for (int i = 0; i < keys.certificates.count(); ++i) {
        certificates.addCopy(*keys.certificates.at(i));
    }
    return !certificates.empty();
}

}  // namespace

TLyX509Csp::TLyX509Csp() {
    registerPkiApiMessages();
}

TLyX509Csp::~TLyX509Csp() = default;

TResult TLyX509Csp::load(const TCString& path, const char* password) {
    TCString secret = password ? password : "";
    // The reader fills local objects, so a failed load leaves the present content of the container
    // object as it was.
    TLyXKeySet keys;
    std::unique_ptr<pkiapi::TLyXStorage> storage;
    TResult code;
    if (LyX_IsFileContainer(path) == 1) {
        code = pkiapi::readFileContainer(path, secret, keys, storage);
    } else {
        code = pkiapi::loadTokenContainer(path, secret, keys, storage);
    }
    if (isErrorCode(code)) {
        // On failure no state takes over the secret, so it is wiped here; on success it moves into
        // the state.
        wipeSecret(secret);
        return code;
    }
    context_.state().replace(std::move(keys), std::move(secret), std::move(storage));
    return 0;
}

bool TLyX509Csp::empty() const {
    return context_.empty();
}

TLyX509* TLyX509Csp::getSelfCrt() const {
    // A key that has no certificate yet is passed over, so the result may belong to a later key in
    // the array.
    for (auto& current : context_.state().keys.current) {
        if (current && current->certificate) {
            return &*current->certificate;
        }
    }
    return nullptr;
}

const TLyXSignedReq* TLyX509Csp::getSelfReq() const {
    // Empty entries are skipped in the list, so with no pending signature request index 0 is the
    // key agreement request.
    return getReqAt(0);
}

TCString TLyX509Csp::commonName() const {
    // The certificate's name wins; the request's name serves a container that still waits for its
    // certificate.
    if (const TLyX509* cert = getSelfCrt()) {
        return cert->ownerName();
    }
    const TLyXSignedReq* request = getSelfReq();
    return request ? request->ownerName() : TCString();
}

TResult TLyX509Csp::LyX_GetX509Object(void* buffer, unsigned* length, int kind) const {
    if (length == nullptr) {
        return kLyXBadParameter;
    }
    TLyXKeyPurpose purpose;
    bool bare;
    switch (kind) {
        case kLyXObjSignRequestBare:
        case kLyXObjSignRequest:
            purpose = TLyXKeyPurpose::signature;
            bare = kind == kLyXObjSignRequestBare;
            break;
        case kLyXObjKaRequestBare:
        case kLyXObjKaRequest:
            purpose = TLyXKeyPurpose::keyAgreement;
            bare = kind == kLyXObjKaRequestBare;
            break;
        default:
            return kLyXBadParameter;
    }
    if (empty()) {
        return kLyXNoContainer;
    }
    const auto& pending = context_.state().keys.pendingOf(purpose);
    if (!pending) {
        return kLyXObjectAbsent;
    }
    // The bare kinds give the inner request alone, the others the signed message around it.
    return copyOut(bare ? pending->request.request().der() : pending->request.der(), buffer,
                   length);
}

TResult TLyX509Csp::changePassword(const char* oldPassword, const char* newPassword) {
    pkiapi::TLyXContextState& state = context_.state();
    if (empty()) {
        return kLyXNoContainer;
    }
    if (!state.storage->isFile()) {
        return kLyXNotFileContainer;
    }
    // A null old password counts as an empty one, while a null new password is refused with the
    // same code as a wrong old one.
    if (newPassword == nullptr || state.password != (oldPassword ? oldPassword : "")) {
        return kLyXWrongPassword;
    }
    // The old password is kept until the result of the write is known, so a failed write can put
    // it back.
    TCString previous = state.password;
    state.setPassword(newPassword);
    TResult code = state.commit();
    if (isErrorCode(code)) {
        state.setPassword(std::move(previous));
    }
    wipeSecret(previous);
    return code;
}

int TLyX509Csp::reqCount() const {
    return static_cast<int>(storedRequests(context_.state().keys).size());
}

const TLyXSignedReq* TLyX509Csp::getReqAt(int index) const {
    auto requests = storedRequests(context_.state().keys);
    return index >= 0 && index < static_cast<int>(requests.size())
               ? requests[static_cast<std::size_t>(index)]
               : nullptr;
}

int TLyX509Csp::getReqsIDList(TCStringList& ids) const {
    ids.clear();
    for (const TLyXSignedReq* request : storedRequests(context_.state().keys)) {
        ids.add(request->getKeyIDStr());
    }
    return static_cast<int>(ids.count());
}

TResult TLyX509Csp::putStorageCertificate(const void* der, unsigned length) {
    if (empty()) {
        return kLyXNoContainer;
    }
    TLyX509 certificate;
    if (TResult code = certificate.fromDER(der, length); isErrorCode(code)) {
        return code;
    }
    // The certificate is parsed before the change begins, so unreadable DER never reaches the key
    // set.
    return pkiapi::applyChange(context_.state(), [&](TLyXKeySet& keys) {
        return pkiapi::installCertificate(keys, certificate, pkiapi::TLyXOtherCertificates::refuse);
    });
}

TResult TLyX509Csp::saveCrtChain(const TCXCertsChain& chain, bool replaceOthers) {
    if (empty()) {
        return kLyXNoContainer;
    }
    if (chain.empty()) {
        return kLyXEmptyChain;
    }
    return pkiapi::applyChange(context_.state(), [&](TLyXKeySet& keys) {
        // Clearing inside the change lets a failure on a later certificate of the chain bring the
        // old ones back.
        if (replaceOthers) {
            keys.certificates.clear();
        }
        for (int i = 0; i < chain.count(); ++i) {
            TResult code =
                pkiapi::installCertificate(keys, *chain.at(i), pkiapi::TLyXOtherCertificates::keep);
            if (isErrorCode(code)) {
                return code;
            }
        }
        // Codes from installCertificate that are not errors are dropped here, so a completed chain
        // reports 0.
        return TResult{0};
    });
}

TResult TLyX509Csp::signData(const void* data, unsigned length, TLyXSign& sign) const {
    pkiapi::TLyXContextState& state = context_.state();
    const auto& current = state.keys.currentOf(TLyXKeyPurpose::signature);
    if (!current || !current->certificate) {
        return kLyXNoKeys;
    }
    TCIdentifier keyId(current->certificate->getKeyID().data(),
                       current->certificate->getKeyID().size());
    // An empty token id means the key is held in memory and signs here. Otherwise the token
    // storage makes the signature, which comes back as DER and still has to be turned into a sign
    // record.
    if (current->key.tokenId.empty()) {
        return sign.sign(data, length, current->key.key.get(), keyId);
    }
    pkiapi::TLyXBytes signature;
    if (TResult code = pkiapi::tokenSign(*state.storage, current->key, data, length, signature);
        isErrorCode(code)) {
        return code;
    }
    return pkiapi::signRecordFromDer(keyId, signature, sign);
}

TResult TLyX509Csp::verifyData(const void* data, unsigned length, const TLyXSign& sign,
                               const TLyX509& signer) const {
    if (signer.empty()) {
        return kLyXSignerNotFound;
    }
    return sign.verify(data, length, signer.handle());
}

TLyXCertificateSource getCspCertificateDefFunc() {
    return certificatesOfContainer;
}

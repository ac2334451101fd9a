/*
 * Implements the state behind a key container: its keys, password and storage, and the update
 * bracket around them. The first beginUpdate copies keys and password into a snapshot; changes
 * then act on the live set, and the outermost endUpdate writes that set or, on failure, goes back
 * to the snapshot. writeImage and readImage bypass the storage and move the container through a
 * stream as PKCS#12 data.
 */
#include "certinstall.h"
#include "contextstate.h"
#include "pkcs12codec.h"
#include "pkiapi/codes.h"
#include "pkiapi/container.h"

#include <tokenstore/settings.h>

#include <openssl/asn1.h>
#include <openssl/crypto.h>

namespace pkiapi {

TLyXContextState::TLyXContextState() : storage(makeMemoryStorage()) {}

TLyXContextState::~TLyXContextState() {
    wipeSecret(password);
    // A context destroyed inside an open bracket still holds this second copy of the password.
    wipeSecret(snapshotPassword);
}

TResult TLyXContextState::commit() {
    // Inside a bracket this reports success without writing; a write error then shows up only at
    // the outermost endUpdate.
    return updateDepth > 0 ? 0 : storage->write(keys, password);
}

void TLyXContextState::replace(TLyXKeySet newKeys, TCString newPassword,
                               std::unique_ptr<TLyXStorage> where) {
    keys = std::move(newKeys);
    setPassword(std::move(newPassword));
    storage = std::move(where);
    // An open bracket ends here without a write, because its snapshot belongs to the content just
    // replaced.
    updateDepth = 0;
    snapshot.reset();
    wipeSecret(snapshotPassword);
}

void TLyXContextState::setPassword(TCString newPassword) {
    wipeSecret(password);
    password = std::move(newPassword);
}

}  // namespace pkiapi

using pkiapi::TLyXContextState;

TCBaseUserKeysContext::TCBaseUserKeysContext() : state_(std::make_unique<TLyXContextState>()) {}

TCBaseUserKeysContext::~TCBaseUserKeysContext() = default;

bool TCBaseUserKeysContext::empty() const {
    return state_->keys.empty();
}

bool TCBaseUserKeysContext::isFile() const {
    return state_->storage->isFile();
}

TCString TCBaseUserKeysContext::fileName() const {
    return state_->storage->location();
}

// The pointer leads into the live key set, so it must not be kept across cancelUpdate or
// readImage, which replace that set.
TLyX509* TCBaseUserKeysContext::findCert(const TCASN1OctetString& keyId) const {
    return pkiapi::findCertificate(state_->keys, keyId.bytes());
}

TResult TCBaseUserKeysContext::addCertificate(const TLyX509& certificate) {
    if (empty()) {
        return kLyXNoContainer;
    }
    return pkiapi::applyChange(*state_, [&](pkiapi::TLyXKeySet& keys) {
        return pkiapi::installCertificate(keys, certificate, pkiapi::TLyXOtherCertificates::keep);
    });
}

const TLyXSignedReq* TCBaseUserKeysContext::getReq(const TCString& keyId) const {
    for (const auto& pending : state_->keys.pending) {
        if (pending && pending->request.getKeyIDStr() == keyId) {
            return &pending->request;
        }
    }
    return nullptr;
}

int TCBaseUserKeysContext::getRequestClass(const TCString& keyId) const {
    const TLyXSignedReq* request = getReq(keyId);
    return request ? request->getClass() : -1;
}

TResult TCBaseUserKeysContext::beginUpdate() {
    TLyXContextState& state = *state_;
    // Only the step from depth 0 to 1 takes the snapshot; nested brackets share it.
    if (state.updateDepth++ == 0) {
        state.snapshot = state.keys;
        state.snapshotPassword = state.password;
    }
    return 0;
}

TResult TCBaseUserKeysContext::endUpdate(bool discard) {
    TLyXContextState& state = *state_;
    if (state.updateDepth == 0) {
        return kLyXNotInUpdate;
    }
    // Discarding works on all levels at once: at depth 2 the cancel restores the outermost
    // snapshot and sets the depth to 0, so the outer endUpdate then gets kLyXNotInUpdate.
    if (discard) {
        return cancelUpdate();
    }
    if (--state.updateDepth > 0) {
        return 0;
    }
    TResult code = state.storage->write(state.keys, state.password);
    if (isErrorCode(code)) {
        // The stored container is still the old one: so is the one in memory.
        state.updateDepth = 1;
        // cancelUpdate refuses depth 0, which the decrement above had reached, hence the step back
        // to 1. The caller gets the write's code, not the cancel's.
        cancelUpdate();
        return code;
    }
    state.snapshot.reset();
    wipeSecret(state.snapshotPassword);
    return 0;
}

TResult TCBaseUserKeysContext::cancelUpdate() {
    TLyXContextState& state = *state_;
    if (state.updateDepth == 0) {
        return kLyXNotInUpdate;
    }
    // Needs both the old and the changed set, so it must run before the snapshot is moved away.
    state.storage->dropKeys(*state.snapshot, state.keys);
    state.keys = std::move(*state.snapshot);
    state.snapshot.reset();
    state.setPassword(std::move(state.snapshotPassword));
    state.snapshotPassword.clear();
    state.updateDepth = 0;
    return 0;
}

bool TCBaseUserKeysContext::inUpdate() const {
    return state_->updateDepth > 0;
}

TResult TCBaseUserKeysContext::writeImage(TCMemoryIOStream& stream, const char* password) const {
    if (empty()) {
        return kLyXNoContainer;
    }
    pkiapi::TLyXBytes image;
    TResult code = pkiapi::encodePkcs12(state_->keys, password ? password : "", image);
    if (!isErrorCode(code)) {
        stream.write(image.data(), image.size());
    }
    // The encoded keys are wiped on the error path too, where part of an image may remain.
    OPENSSL_cleanse(image.data(), image.size());
    return code;
}

TResult TCBaseUserKeysContext::readImage(TCMemoryIOStream& stream, const char* password) {
    const std::size_t start = stream.position();
    if (start >= stream.size()) {
        return kLyXNotContainer;
    }
    const unsigned char* begin = stream.data() + start;
    const unsigned char* cursor = begin;
    // The image is one DER value: it tells its own length.
    long length = static_cast<long>(stream.size() - start);
    int tag = 0, xclass = 0;
    long contentLength = 0;
    int info = ASN1_get_object(&cursor, &contentLength, &tag, &xclass, length);
    // Bit 0x80 reports a bad header or a content length beyond the data left, so a truncated image
    // stops here. The other mask asks for a constructed value (0x20) of definite length: the
    // indefinite form gives 0x21 and is refused, as its end cannot be computed below.
    if ((info & 0x80) != 0 || (info & 0x21) != 0x20) {
        return kLyXNotContainer;
    }
    // The cursor now stands behind the header. For the bytes 30 82 01 00 the header takes 4 and
    // the content 256, so the total is 260.
    const std::size_t total =
        static_cast<std::size_t>(cursor - begin) + static_cast<std::size_t>(contentLength);
    pkiapi::TLyXKeySet keys;
    TResult code = pkiapi::decodePkcs12(begin, total, password ? password : "", keys);
    if (isErrorCode(code)) {
        return code;
    }
    // Moved only after decoding succeeds, so a wrong password leaves both position and container
    // as they were. An image of 260 bytes starting at 10 leaves the stream at 270, ready for
    // whatever follows it.
    stream.seek(static_cast<long long>(start + total));
    state_->replace(std::move(keys), password ? password : "", pkiapi::makeMemoryStorage());
    return 0;
}

const TLyX509Req* TCSBaseKeysList::asTLyX509Req(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < count() ? requests_[static_cast<std::size_t>(index)] : nullptr;
}

TCSBaseKeysList ctx_RequestsList(const TCBaseUserKeysContext* context) {
    std::vector<const TLyX509Req*> requests;
    if (context != nullptr) {
        // A null context gives an empty list. Empty slots are skipped, so an index in the list
        // need not equal the slot's place in the key set.
        for (const auto& pending : context->state().keys.pending) {
            if (pending) {
                requests.push_back(&pending->request.request());
            }
        }
    }
    return TCSBaseKeysList(std::move(requests));
}

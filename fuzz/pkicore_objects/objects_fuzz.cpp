// Decodes the input as an object of the class its first byte picks, walks everything the object
// shows, and checks that its DER decodes again to the same DER and that a failed read leaves the
// object empty.
#include "fuzzcheck.h"

#include <pkicore/asn1base.h>
#include <pkicore/crl.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/pkcs7.h>
#include <pkicore/revreq.h>
#include <pkicore/signedreq.h>
#include <pkicore/x509.h>
#include <pkicore/x509req.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using pkifuzz::require;

namespace {

// The first input byte modulo the table's length picks the entry: with six entries, 7 gives index
// 1, lyxClassRequest. Reordering or adding entries changes what saved inputs decode as.
constexpr int kClasses[] = {lyxClassCertificate, lyxClassRequest, lyxClassSignedRequest,
                            lyxClassRevRequest,  lyxClassCrl,     lyxClassPkcs7};

// Most results are dropped: the calls are made so that a crash or sanitizer report shows up on
// whatever content was decoded.
void walkCommon(const TLyX509Base& object) {
    object.ownerName();
    object.getSubject().text();
    object.getIssuer().text();
    object.getKeyIDStr();
    object.getKindDescirption(true);
    object.getProfileID();
    for (int i = 0; i < object.signerCount(); ++i) {
        object.signer(i);
    }
    // One past the last signer must give null rather than read beyond the list.
    require(object.signer(object.signerCount()) == nullptr);
    for (int forPrint : {0, 1}) {
        std::string page;
        object.htmlDescription(page, forPrint);
        require(!page.empty());
    }
}

// Also used for the certificate carried inside a revocation request.
void walkCertificate(const TLyX509& certificate) {
    certificate.serialHex();
    certificate.getSubjectSerial();
    certificate.getAuthorityKeyID();
    certificate.getNotBefore_time();
    certificate.getNotAfter_time(false);
    certificate.isExpired_l(0);
    certificate.isSelfSigned();
    // A copy must compare equal to its source.
    require(certificate.sameAs(TLyX509(certificate)));
}

// The first cast that matches decides the branch, so a derived class has to be tried before its
// base, or its own calls would be skipped.
void walkClassSpecific(const TLyX509Base& object) {
    if (const auto* certificate = dynamic_cast<const TLyX509*>(&object)) {
        walkCertificate(*certificate);
    } else if (const auto* signedRequest = dynamic_cast<const TLyXSignedReq*>(&object)) {
        signedRequest->getConfirmedMode();
        signedRequest->verifySignature();
        signedRequest->lastIssuer();
        signedRequest->isPretermChanged();
    } else if (const auto* request = dynamic_cast<const TLyX509Req*>(&object)) {
        request->verifySelf();
        request->isPretermChanged();
    } else if (const auto* revocation = dynamic_cast<const TLyXRevReq*>(&object)) {
        // A revocation request that decoded must be able to give the certificate it revokes; the
        // null check has to precede the dereference below.
        const TLyX509* revoked = revocation->revokedCert(false);
        require(revoked != nullptr);
        walkCertificate(*revoked);
    } else if (const auto* crl = dynamic_cast<const TLyXCrl*>(&object)) {
        std::string page;
        crl->htmlView(page, false);
        for (int i = 0; i < crl->numRev(); ++i) {
            crl->revokedSerial(i);
            crl->revokedTime(i);
            crl->revokedReason(i);
        }
        crl->nextUpdate();
    }
    // Stands apart from the chain above, so an object that already matched a branch there is still
    // tested for a certificate list.
    if (const auto* pkcs7 = dynamic_cast<const TLyXNPkcs7*>(&object)) {
        for (int i = 0; i < pkcs7->numCert(); ++i) {
            require(pkcs7->certList().at(i) != nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The class byte is read next, so an empty input has to leave here. An input of one byte goes
    // on and decodes zero bytes.
    if (size == 0) {
        return 0;
    }
    const int objectClass = kClasses[data[0] % std::size(kClasses)];
    const std::uint8_t* der = data + 1;
    const std::size_t length = size - 1;

    std::unique_ptr<TLyX509Base> object = buildLyXBase(objectClass);
    require(object != nullptr && object->getClass() == objectClass);
    // Random bytes mostly end here; the only demand is that neither content nor DER stays behind.
    if (object->fromDER(der, length) != kResultOk) {
        require(object->empty() && object->der().empty());
        return 0;
    }
    require(!object->empty());
    walkCommon(*object);
    walkClassSpecific(*object);

    // The encoding is stable: what we write reads back and writes the same bytes.
    const std::vector<unsigned char> encoded = object->der();
    require(!encoded.empty());
    // Decoding into a fresh object of the same class keeps anything left in the first one from
    // hiding a loss in the encoding.
    std::unique_ptr<TLyX509Base> again = buildLyXBase(objectClass);
    require(again->fromDER(encoded.data(), encoded.size()) == kResultOk);
    require(again->der() == encoded);
    // Compared besides the DER, since these values are what callers see of the object.
    require(again->getKeyIDStr() == object->getKeyIDStr());
    require(again->ownerName() == object->ownerName());

    // A read that fails replaces the old content with nothing.
    if (again->fromDER(encoded.data(), encoded.size() - 1) != kResultOk) {
        // The bytes were cut by one, which cannot wrap because encoded was required to be
        // non-empty. At this point again still held the full object, so emptiness proves it was
        // cleared. If the shortened bytes are accepted, nothing is demanded.
        require(again->empty());
    }
    return 0;
}

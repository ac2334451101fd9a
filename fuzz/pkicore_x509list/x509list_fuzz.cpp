// Reads the input as a certificate list and checks that the bundle written from it reads back to
// the same certificates, through the list and through the PKCS#7 object, and that the lookups
// find the certificates they should.
#include "fuzzcheck.h"

#include <pkicore/lyxcodes.h>
#include <pkicore/pkcs7.h>
#include <pkicore/x509list.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using pkifuzz::require;

namespace {

void requireSameCertificates(const TLyX509List& a, const TLyX509List& b) {
    require(a.count() == b.count());
    for (int i = 0; i < a.count(); ++i) {
        require(a.at(i)->sameAs(*b.at(i)));
    }
}

void checkLookups(const TLyX509List& list) {
    require(list.at(-1) == nullptr && list.at(list.count()) == nullptr);
    for (int i = 0; i < list.count(); ++i) {
        const TLyX509* certificate = list.at(i);
        require(list.indexOf(certificate) == i);
        const std::vector<unsigned char> keyId = certificate->getKeyID();
        if (!keyId.empty()) {
            const TLyX509* found = list.byKeyID(keyId.data(), keyId.size());
            require(found != nullptr && found->getKeyID() == keyId);
            require(list.byKeyIDStr(certificate->getKeyIDStr()) == found);
        }
        list.findSigner(*certificate);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLyX509List list;
    const TResult status = list.fromBin(data, size);
    if (status != kResultOk) {
        require(list.empty());
        return 0;
    }
    require(!list.empty());
    checkLookups(list);

    const std::vector<unsigned char> bundle = list.toP7();
    require(!bundle.empty());
    TLyX509List again;
    require(again.fromBin(bundle.data(), bundle.size()) == kResultOk);
    requireSameCertificates(list, again);

    TLyXPkcs7 pkcs7(list);
    TLyXPkcs7 read;
    require(read.fromDER(bundle.data(), bundle.size()) == kResultOk);
    require(read.der() == bundle);
    TLyX509List fromObject;
    require(fromObject.fromPKCS7(read) == kResultOk);
    requireSameCertificates(list, fromObject);
    requireSameCertificates(list, TLyX509List(pkcs7.certList()));
    return 0;
}

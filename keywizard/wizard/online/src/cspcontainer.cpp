/*
 * Carries out the container calls that need conversion between the wizard's types and the
 * library's. Lengths are signed on the wizard's side and unsigned on the library's, so each goes
 * through a local variable on its way in and out.
 */
#include "online/cspcontainer.h"

#include "pkicore/octetstring.h"

namespace {
// How many days before the end of validity the keys fall due.
constexpr int kChangeWindowDays = 14;
}  // namespace

TResult TCCspContainer::needChangeDefaultKeys(std::uint32_t& mask, std::time_t at) {
    TLyNDefKeysChkInfo info;
    const TResult code = csp_.LyX_NeedChangeDefaultKeys(kChangeWindowDays, &info, at);
    // The mask is copied whatever the code says, so a caller has to look at both.
    mask = info.changeMask;
    return code;
}

TResult TCCspContainer::changeDefaultKeys(std::uint32_t mask, unsigned char* signatureRequest,
                                          int& signatureLength, unsigned char* agreementRequest,
                                          int& agreementLength, std::time_t at) {
    unsigned signatureSize = static_cast<unsigned>(signatureLength);
    unsigned agreementSize = static_cast<unsigned>(agreementLength);
    const TResult code = csp_.LyX_ChangeDefaultKeysEx(mask, signatureRequest, &signatureSize,
                                                      agreementRequest, &agreementSize, at);
    // After an error both lengths become 0, the interface's sign for no request, so no caller
    // takes leftover buffer contents for one.
    signatureLength = isErrorCode(code) ? 0 : static_cast<int>(signatureSize);
    agreementLength = isErrorCode(code) ? 0 : static_cast<int>(agreementSize);
    return code;
}

TResult TCCspContainer::getX509Object(unsigned char* buffer, int& length, int kind) {
    unsigned size = static_cast<unsigned>(length);
    const TResult code = csp_.LyX_GetX509Object(buffer, &size, kind);
    // The size is passed back on failure too; saveRequestFile therefore tests the code before the
    // length.
    length = static_cast<int>(size);
    return code;
}

TCStringList TCCspContainer::requestIds() const {
    TCStringList ids;
    csp_.getReqsIDList(ids);
    return ids;
}

bool TCCspContainer::findCert(const TLyX509& certificate) const {
    const std::vector<unsigned char> keyId = certificate.getKeyID();
    return csp_.container()->findCert(TCASN1OctetString(keyId.data(), keyId.size())) != nullptr;
}

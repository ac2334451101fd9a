/*
 * Decides whether a certificate chain fetched from the service is acceptable and returns a code
 * with a message for the user. It requires a trusted root, then an unbroken chain, then a
 * successful verification, and stops at the first failure.
 */
#include "chaincheck.h"

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "pkicore/certchain.h"
#include "pkicore/lyxcodes.h"

namespace {

TCChainVerdict chainFailure(TResult code, const TCString& id, const TCString& reason) {
    return {code,
            tcs::format(vdnTranslateString("Проверка загруженной цепочки сертификата, id:%s. %s!"),
                        id.c_str(), reason.c_str())};
}

}  // namespace

TCChainVerdict checkServiceChain(TCXCertsChain& chain, const TLyX509List& trustedRoots,
                                 const TCString& id) {
    // Without a trusted root the chain's own self-signed root would be taken as the anchor.
    if (trustedRoots.empty()) {
        return chainFailure(
            kLyXUntrustedRoot, id,
            vdnTranslateString("Не задан сертификат доверенного ЦСК для проверки цепочки"));
    }
    // This changes the caller's chain, which keeps these roots afterwards.
    chain.setTrustedRoots(trustedRoots);
    // index counts from 1 while at() counts from 0, hence the index - 1 below: 1 stands for at(0).
    int index = 1;
    if (chain.isBroken(index)) {
        return chainFailure(kLyXChainBroken, id, BLIB_GetTextMessage(kLyXChainBroken));
    }
    const TResult code = chain.verify(index, nullptr, nullptr);
    if (isErrorCode(code)) {
        const TLyX509* failing = chain.at(index - 1);
        // at() may give null, so the names fall back to empty text and the code is still reported.
        return {code, tcs::format(
                          vdnTranslateString("Проверка сертификата ключей владельца %s,id:%s. %s!"),
                          failing != nullptr ? failing->ownerName().c_str() : "",
                          failing != nullptr ? failing->getKeyIDStr().c_str() : "",
                          BLIB_GetTextMessage(code).c_str())};
    }
    // The code is passed on rather than replaced by 0, which preserves a nonzero result that is
    // not an error.
    return {code, {}};
}

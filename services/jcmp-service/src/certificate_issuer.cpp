/*
 * Settles the validity period first, then copies the request into a certificate specification,
 * puts the period into it and has the CA issue the certificate. Failures come back as an outcome
 * with a translated message, and a default outcome means success.
 */
#include "certificate_issuer.h"

#include "console.h"

#include <requestcert.h>

#include <baselib/messages.h>

#include <algorithm>

namespace {

constexpr std::time_t kDefaultLifetime = 365L * 86400;

}  // namespace

TJcmpOutcome issueCertificate(const TDemoCa& ca, const TLyX509Req& request,
                              const TValidityWish& wish, TLyX509& out) {
    const std::time_t now = std::time(nullptr);
    const std::time_t caStart = ca.certificate.getNotBefore_time();
    const std::time_t caEnd = ca.certificate.getNotAfter_time(true);
    std::time_t start = wish.notBefore != 0 ? wish.notBefore : now;
    // The default lifetime counts from the asked start, before that start is moved into the CA's
    // period.
    std::time_t end = wish.notAfter != 0 ? wish.notAfter : start + kDefaultLifetime;
    start = std::max(start, caStart);
    end = std::min(end, caEnd);
    // With a CA valid from 100 to 200 and a wish of 250 to 300, the end is cut to 200 while the
    // start stays 250, so nothing is left to issue.
    if (end <= start) {
        return {kJcmpBadRequest,
                formatText(
                    TR_NOOP("Срок действия сертификата не лежит в пределах срока действия ЦСК"))};
    }
    TDemoCertSpec spec = certSpecForRequest(request);
    spec.notBefore = start;
    spec.notAfter = end;
    if (TResult code = issueDemoCertificate(ca, spec, out); isErrorCode(code)) {
        return {kJcmpInternal, formatText(TR_NOOP("Ошибка издания сертификата: %s"),
                                          BLIB_GetTextMessage(code).c_str())};
    }
    return {};
}

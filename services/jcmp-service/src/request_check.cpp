#include "request_check.h"

#include "console.h"

#include <pkicore/certchain.h>
#include <pkicore/lyxcodes.h>

#include <baselib/messages.h>

namespace {

TJcmpOutcome refused(const std::string& message) {
    return {kJcmpForbidden, message};
}

bool sameHolder(const TLyX509& certificate, const TLyX509Req& request) {
    const X509_NAME* subject = X509_get_subject_name(certificate.handle());
    const X509_NAME* holder = X509_REQ_get_subject_name(request.handle());
    return subject && holder && X509_NAME_cmp(subject, holder) == 0;
}

TJcmpOutcome checkConfirmingCertificate(const TLyX509& confirming, const TLyX509* anchor) {
    if (anchor == nullptr || anchor->empty()) {
        return {kJcmpInternal,
                formatText(TR_NOOP("Сертификат ЦСК для проверки запроса недоступен"))};
    }
    TCXCertsChain chain;
    chain.addCopy(confirming);
    chain.addCopy(*anchor);
    TLyX509List roots;
    roots.addCopy(*anchor);
    chain.setTrustedRoots(roots);
    const TResult code = chain.verifyCert(confirming);
    if (code == kLyXExpired || code == kLyXNotYetValid) {
        return refused(
            formatText(TR_NOOP("Сертификат, подтверждающий запрос, сейчас недействителен: %s"),
                       BLIB_GetTextMessage(code).c_str()));
    }
    if (isErrorCode(code)) {
        return refused(
            formatText(TR_NOOP("Сертификат, подтверждающий запрос, издан не доверенным ЦСК: %s"),
                       BLIB_GetTextMessage(code).c_str()));
    }
    return {};
}

}  // namespace

TResult decodeStoredRequest(int objectClass, const std::vector<unsigned char>& der,
                            TReceivedRequest& out) {
    out.objectClass = objectClass;
    if (objectClass == kJcmpTypeSignedRequest) {
        if (TResult code = out.signedRequest.fromDER(der.data(), der.size()); isErrorCode(code)) {
            return code;
        }
        out.request = out.signedRequest.request();
        out.confirmation = out.signedRequest.getConfirmedMode();
    } else if (objectClass == kJcmpTypeBareRequest) {
        if (TResult code = out.request.fromDER(der.data(), der.size()); isErrorCode(code)) {
            return code;
        }
        out.confirmation = lyxConfirmedNone;
    } else {
        return kLyXWrongClass;
    }
    out.preterm = out.request.isPretermChanged();
    out.id = out.request.getKeyIDStr();
    return 0;
}

TJcmpOutcome checkReceivedRequest(int type, const std::vector<unsigned char>& der,
                                  const TConfirmationTrust& trust,
                                  const TIssuingRestrictions& restrictions, TReceivedRequest& out) {
    if (type != kJcmpTypeSignedRequest && type != kJcmpTypeBareRequest) {
        return {kJcmpUnsupportedType,
                formatText(TR_NOOP("Неподдерживаемый тип объекта: %d"), type)};
    }
    if (isErrorCode(decodeStoredRequest(type, der, out)) || out.id.empty()) {
        return {kJcmpBadRequest, formatText(TR_NOOP("Объект не является запросом на сертификат"))};
    }
    if (type == kJcmpTypeSignedRequest) {
        if (isErrorCode(out.signedRequest.verifySignature())) {
            return refused(formatText(TR_NOOP("Подпись запроса на сертификат не подтверждается")));
        }
        const TLyX509* confirming = out.signedRequest.lastIssuer();
        if (confirming == nullptr) {
            return refused(
                formatText(TR_NOOP("Запрос не содержит подтверждающего его сертификата")));
        }
        const TLyX509* anchor =
            out.confirmation == lyxConfirmedStart ? trust.startCa : trust.serviceCa;
        if (TJcmpOutcome outcome = checkConfirmingCertificate(*confirming, anchor);
            isErrorCode(outcome.code)) {
            return outcome;
        }
        if (!sameHolder(*confirming, out.request)) {
            return refused(formatText(
                TR_NOOP("Владелец запроса не совпадает с владельцем подтверждающего сертификата")));
        }
    } else if (!out.request.verifySelf()) {
        return refused(formatText(TR_NOOP("Подпись запроса на сертификат не подтверждается")));
    }
    if (out.preterm && !restrictions.acceptPretermChanged) {
        return refused(formatText(TR_NOOP("Досрочная смена ключей службой не принимается")));
    }
    return {};
}

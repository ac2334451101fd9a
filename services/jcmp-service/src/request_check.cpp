/*
 * Decodes a certificate request of either accepted type and decides whether the service may act on
 * it. checkReceivedRequest refuses an unknown type first, lets decodeStoredRequest fill the
 * TReceivedRequest, then verifies the signatures and applies the restriction on early changes. A
 * refusal after decoding therefore leaves the output filled, so callers must go by the outcome.
 * Success is a default TJcmpOutcome.
 */
#include "request_check.h"

#include "console.h"

#include <pkicore/lyxcodes.h>

#include <baselib/messages.h>

namespace {

TJcmpOutcome refused(const std::string& message) {
    return {kJcmpForbidden, message};
}

// The reply to a confirmation that does not verify.
TJcmpOutcome refusedConfirmation(const TLyXConfirmation& confirmation) {
    switch (confirmation.code) {
        case kLyXSignerNotFound:
            return refused(
                formatText(TR_NOOP("Запрос не содержит подтверждающего его сертификата")));
        // The confirmation could not be checked for lack of a CA certificate, so the code is
        // kJcmpInternal and not a refusal of the request.
        case kLyXCertNotFound:
            return {kJcmpInternal,
                    formatText(TR_NOOP("Сертификат ЦСК для проверки запроса недоступен"))};
        case kLyXConfirmerNotValid:
            return refused(
                formatText(TR_NOOP("Сертификат, подтверждающий запрос, сейчас недействителен: %s"),
                           BLIB_GetTextMessage(confirmation.cause).c_str()));
        case kLyXConfirmerUntrusted:
            return refused(formatText(
                TR_NOOP("Сертификат, подтверждающий запрос, издан не доверенным ЦСК: %s"),
                BLIB_GetTextMessage(confirmation.cause).c_str()));
        case kLyXHolderMismatch:
            return refused(formatText(
                TR_NOOP("Владелец запроса не совпадает с владельцем подтверждающего сертификата")));
        // Codes without a case of their own are still refused, so a new error code in the core
        // does not let a request through.
        default:
            return refused(formatText(TR_NOOP("Подпись запроса на сертификат не подтверждается")));
    }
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
        // This overload takes no trust and gives just the mode. The verdict comes from the
        // overload called in checkReceivedRequest.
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
                                  const TLyXConfirmationTrust& trust,
                                  const TIssuingRestrictions& restrictions, TReceivedRequest& out) {
    if (type != kJcmpTypeSignedRequest && type != kJcmpTypeBareRequest) {
        return {kJcmpUnsupportedType,
                formatText(TR_NOOP("Неподдерживаемый тип объекта: %d"), type)};
    }
    // A request that decodes but yields no key identifier is refused too, because the identifier
    // is what names it.
    if (isErrorCode(decodeStoredRequest(type, der, out)) || out.id.empty()) {
        return {kJcmpBadRequest, formatText(TR_NOOP("Объект не является запросом на сертификат"))};
    }
    if (type == kJcmpTypeSignedRequest) {
        if (const TLyXConfirmation confirmation = out.signedRequest.getConfirmedMode(trust);
            isErrorCode(confirmation.code)) {
            return refusedConfirmation(confirmation);
        }
    } else if (!out.request.verifySelf()) {
        // A bare PKCS#10 has no confirming certificate, so the signature made with its own key is
        // what gets verified.
        return refused(formatText(TR_NOOP("Подпись запроса на сертификат не подтверждается")));
    }
    if (out.preterm && !restrictions.acceptPretermChanged) {
        return refused(formatText(TR_NOOP("Досрочная смена ключей службой не принимается")));
    }
    return {};
}

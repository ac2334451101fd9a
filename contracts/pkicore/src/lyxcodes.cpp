/*
 * Maps numeric result codes to translatable Russian messages and hooks them into the message
 * system of baselib. A lookup goes through three sources in turn: the table here, then
 * pkicoreCfgCodeText, then a function the caller supplied at registration. An empty string from
 * one source is what passes the code on to the next.
 */
#include "pkicore/lyxcodes.h"

#include "pkicore/corecodes.h"

#include "ossl_util.h"

#include <baselib/messages.h>
#include <baselib/translation.h>

namespace {

// A code without a row here, such as kLyXSignAlgorithm or kLyXBadSignRecord returned by the
// signature code, is left to the later sources of LyX_RegisterFacilityTexts. A new code therefore
// needs a row here or a text in one of those.
const TCodeText kCodeTexts[] = {
    {kLyXFileRead, TR_NOOP("Ошибка чтения файла")},
    {kLyXFileWrite, TR_NOOP("Ошибка записи файла")},
    {kLyXBufferTooSmall, TR_NOOP("Размер буфера меньше требуемого")},
    {kLyXNoContainer, TR_NOOP("Контейнер ключей отсутствует или пуст")},
    {kLyXNoDer, TR_NOOP("Объект пуст")},
    {kLyXBadDer, TR_NOOP("Ошибка DER-кодирования объекта")},
    {kLyXBadChecksum, TR_NOOP("Контрольная сумма не совпадает")},
    {kLyXWrongClass, TR_NOOP("Неизвестный или неподходящий класс объекта")},
    {kLyXNoKeys, TR_NOOP("В контейнере нет ключей требуемого назначения")},
    {kLyXBadHandle, TR_NOOP("Недействительный дескриптор объекта")},
    {kLyXExpired, TR_NOOP("Срок действия сертификата окончен")},
    {kLyXCancelled, TR_NOOP("Операция отменена пользователем")},
    {kLyXCertNotFound, TR_NOOP("Требуемый сертификат отсутствует")},
    {kLyXChainBroken, TR_NOOP("Цепочка сертификатов разорвана: отсутствует сертификат издателя")},
    {kLyXBadParameter, TR_NOOP("Недопустимое значение параметра")},
    {kLyXShortWrite, TR_NOOP("Ошибка записи данных в поток")},
    {kLyXBadEncoding, TR_NOOP("Ошибка декодирования данных (PEM или Base64)")},
    {kLyXNotYetValid, TR_NOOP("Срок действия сертификата ещё не начался")},
    {kLyXBadSignature, TR_NOOP("Подпись не прошла проверку")},
    {kLyXNotCA, TR_NOOP("Сертификат издателя не является сертификатом центра сертификации")},
    {kLyXRevoked, TR_NOOP("Сертификат отозван")},
    {kLyXCrlInvalid, TR_NOOP("Список отзыва недействителен")},
    {kLyXUntrustedRoot, TR_NOOP("Цепочка не заканчивается доверенным корневым сертификатом")},
    {kLyXVerifyFailed, TR_NOOP("Ошибка проверки цепочки сертификатов")},
    {kLyXPathLength, TR_NOOP("Превышена допустимая длина цепочки")},
    {kLyXKeyIdMismatch, TR_NOOP("Идентификатор ключа издателя не совпадает")},
    {kLyXEmptyChain, TR_NOOP("Цепочка не содержит сертификатов")},
    {kLyXCryptoFailure, TR_NOOP("Ошибка криптографической операции")},
    {kLyXBadRequest, TR_NOOP("Запрос на сертификат повреждён")},
    {kLyXNotSigned, TR_NOOP("Объект не подписан")},
    {kLyXSignerNotFound, TR_NOOP("Сертификат подписавшего отсутствует")},
    {kLyXConfirmerNotValid, TR_NOOP("Сертификат, подтверждающий запрос, сейчас недействителен")},
    {kLyXConfirmerUntrusted, TR_NOOP("Сертификат, подтверждающий запрос, издан не доверенным ЦСК")},
    {kLyXHolderMismatch,
     TR_NOOP("Владелец запроса не совпадает с владельцем подтверждающего сертификата")},
};

}  // namespace

std::string pkicoreCodeText(TResult code) {
    return codeTextOf(kCodeTexts, code);
}

// The function is taken by value and moved into the lambda, which is then handed to the message
// system and called after this function has returned. Whatever containerTexts refers to must
// therefore live as long as the registration does.
TResult LyX_RegisterFacilityTexts(TFacilityTextFunc containerTexts) {
    auto text = [containerTexts = std::move(containerTexts)](TResult code) -> TCString {
        if (TCString own = pkicoreCodeText(code); !own.empty())
            return own;
        if (TCString own = pkicoreCfgCodeText(code); !own.empty())
            return own;
        // The caller may pass an empty function. The test avoids calling it, and an unknown code
        // then ends up with an empty string.
        return containerTexts ? containerTexts(code) : TCString();
    };
    return BLIB_AddFacilityMessages(kLyXFacility, std::move(text), "LyX",
                                    TR_NOOP("Библиотека PKI"));
}

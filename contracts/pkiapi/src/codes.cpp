/*
 * Keeps the Russian message texts for the key-container library's result codes and makes them
 * available to baselib. registerPkiApiMessages hands over pkiapiCodeText as a callback, so a text
 * is looked up in the table when a code has to be shown.
 */
#include "pkiapi/codes.h"

#include <baselib/messages.h>
#include <baselib/translation.h>
#include <tokenstore/codes.h>

#include <mutex>

namespace {

// Besides the library's own block, the table covers the two "keys are due" results, which are not
// errors. A new code needs a line here to get a text.
constexpr TCodeText kTexts[] = {
    {kLyXDueStartConfirmed,
     TR_NOOP("Срок смены ключей наступил, запросы подтверждаются стартовым сертификатом")},
    {kLyXDueSelfConfirmed,
     TR_NOOP("Срок смены ключей наступил, запросы подтверждаются действующим ключом")},
    {kLyXWrongPassword, TR_NOOP("Неверный пароль контейнера ключей")},
    {kLyXNotContainer, TR_NOOP("Данные не являются контейнером ключей или повреждены")},
    {kLyXNotFileContainer, TR_NOOP("Операция возможна только для файлового контейнера")},
    {kLyXNoMatchingRequest,
     TR_NOOP("Сертификат не соответствует ни одному запросу, хранящемуся в контейнере")},
    {kLyXUnknownDevice, TR_NOOP("Неизвестный тип носителя ключей")},
    {kLyXTokenNoContainer, TR_NOOP("На носителе отсутствуют объекты контейнера ключей")},
    {kLyXNoConfirmingKey, TR_NOOP("В контейнере нет действующего ключа для подтверждения запроса")},
    {kLyXObjectAbsent, TR_NOOP("В контейнере отсутствует запрошенный объект")},
    {kLyXKeyMismatch, TR_NOOP("Сертификат не соответствует ключу контейнера")},
    {kLyXNotInUpdate, TR_NOOP("Изменение контейнера не было начато")},
    {kLyXDeviceUnsupported, TR_NOOP("Операция не поддерживается для данного носителя")},
    {kLyXContainerChanged,
     TR_NOOP("Контейнер ключей изменен другой программой, загрузите его заново")},
    {kLyXUnsupportedEncryption,
     TR_NOOP("Алгоритм шифрования файла контейнера ключей не поддерживается")},
};

}  // namespace

TCString pkiapiCodeText(TResult code) {
    return codeTextOf(kTexts, code);
}

void registerPkiApiMessages() {
    static std::once_flag once;
    // Threads arriving together wait until the first has finished registering. If registration
    // throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        LyX_RegisterFacilityTexts(pkiapiCodeText);
        registerTokenStoreMessages();
    });
}

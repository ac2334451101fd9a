/*
 * Maps result codes to Russian messages for configuration files, macros, profiles, encryption, key
 * agreement and signature records. The messages sit in one constant table, and the lookup itself
 * is left to codeTextOf.
 */
#include "pkicore/corecodes.h"

#include <baselib/messages.h>
#include <baselib/translation.h>

namespace {

// TR_NOOP marks a text for translation and leaves it in the source language, which a table fixed
// at compile time needs. The text of kLyXMacroLoop also serves macros nested more than 16 deep, as
// expand returns the same code for both.
constexpr TCodeText kCodeTexts[] = {
    {kLyXXmlFileMissing, TR_NOOP("Файл конфигурации не найден или не читается")},
    {kLyXXmlNotWellFormed, TR_NOOP("Файл конфигурации не является правильным XML-документом")},
    {kLyXXmlWrongRoot, TR_NOOP("Корневой элемент файла конфигурации не тот, что ожидался")},
    {kLyXUnknownMacro, TR_NOOP("Неизвестный макрос в тексте конфигурации")},
    {kLyXMacroLoop, TR_NOOP("Макросы конфигурации ссылаются друг на друга по кругу")},
    {kLyXBadMacroName, TR_NOOP("Недопустимое имя макроса")},
    {kLyXNoProfileSection, TR_NOOP("В конфигурации отсутствует секция описателей профилей")},
    {kLyXBadProfile, TR_NOOP("Недопустимый описатель профиля")},
    {kLyXBadObjectId, TR_NOOP("Недопустимый идентификатор объекта")},
    {kLyXUnknownAlgorithm, TR_NOOP("Неподдерживаемый алгоритм шифрования")},
    {kLyXUnknownCurve, TR_NOOP("Неподдерживаемые параметры выработки общего ключа")},
    {kLyXNotInitialized, TR_NOOP("Ключ не установлен")},
    {kLyXNotWholeBlocks, TR_NOOP("Длина данных не кратна длине блока шифрования")},
    {kLyXCipherFailure, TR_NOOP("Ошибка шифрования")},
    {kLyXRandomFailure, TR_NOOP("Ошибка датчика случайных чисел")},
    {kLyXPeerKeyTooLong, TR_NOOP("Открытый ключ партнёра слишком длинный")},
    {kLyXBadPeerKey, TR_NOOP("Недопустимый открытый ключ партнёра")},
    {kLyXKeyDerivation, TR_NOOP("Ошибка выработки общего ключа")},
    {kLyXBadSignRecord, TR_NOOP("Недопустимый формат подписи")},
    {kLyXSignAlgorithm, TR_NOOP("Неподдерживаемый алгоритм подписи")},
    {kLyXSignKeyIdMismatch, TR_NOOP("Подпись выполнена другим ключом")},
};

}  // namespace

// Certificate verification codes such as kLyXExpired have no row in this table. A new
// configuration code needs one for its text to be found here.
std::string pkicoreCfgCodeText(TResult code) {
    return codeTextOf(kCodeTexts, code);
}

/*
 * Turns numeric statuses, revocation reasons and kind flags into translated text for display.
 * Statuses and reasons are looked up by value in a table, and an unknown one gives a text
 * containing its number. Flags are treated as a bit mask whose names are joined by commas. The
 * tables hold untranslated strings, and translation takes place on each call.
 */
#include "pkicore/objtexts.h"

#include "ossl_util.h"
#include "pkicore/kindflags.h"

#include <baselib/translation.h>

namespace {

struct TCodeText {
    int value;
    const char* text;
};

const TCodeText kStatusTexts[] = {
    {0x1001, TR_NOOP("Зарегистрирован")},
    {0x1002, TR_NOOP("На рассмотрении")},
    {0x1003, TR_NOOP("Отклонён")},
    {0x1004, TR_NOOP("Отменён")},
    {0x1008, TR_NOOP("Сертификат издан")},
    {0x2001, TR_NOOP("Действующий")},
    {0x2002, TR_NOOP("Действующий, подлежит смене ключей")},
    {0x2003, TR_NOOP("Приостановлен")},
    {0x2004, TR_NOOP("Отозван")},
    {0x2005, TR_NOOP("Срок действия окончен")},
    {0x2007, TR_NOOP("Действующий, ключи сменены досрочно")},
    {0x3001, TR_NOOP("Отзыв зарегистрирован")},
    {0x3002, TR_NOOP("Отзыв выполнен")},
    {0x3003, TR_NOOP("Отзыв отклонён")},
};

// These are the CRLReason values of RFC 5280, where 7 is unused, so 7 gets the text for an unknown
// reason.
const TCodeText kReasonTexts[] = {
    {0, TR_NOOP("Причина не указана")},
    {1, TR_NOOP("Компрометация ключа")},
    {2, TR_NOOP("Компрометация центра сертификации")},
    {3, TR_NOOP("Изменение сведений о владельце")},
    {4, TR_NOOP("Сертификат заменён")},
    {5, TR_NOOP("Прекращение деятельности")},
    {6, TR_NOOP("Действие приостановлено")},
    {8, TR_NOOP("Исключён из списка отзыва")},
    {9, TR_NOOP("Лишение полномочий")},
    {10, TR_NOOP("Компрометация атрибутов")},
};

// The order of the rows is the order of the names in the finished text.
const TCodeText kFlagTexts[] = {
    {static_cast<int>(lyxKindStart), TR_NOOP("стартовый")},
    {static_cast<int>(lyxKindSelfSigned), TR_NOOP("самоподписанный")},
    {static_cast<int>(lyxKindCA), TR_NOOP("центр сертификации")},
    {static_cast<int>(lyxKindCrlSigner), TR_NOOP("подпись списков отзыва")},
    {static_cast<int>(lyxKindServer), TR_NOOP("сервер")},
    {static_cast<int>(lyxKindClient), TR_NOOP("клиент")},
    {static_cast<int>(lyxKindNonRepudiation), TR_NOOP("неотрекаемость")},
    {static_cast<int>(lyxKindKeyAgreement), TR_NOOP("ключ связи")},
    {static_cast<int>(lyxKindSignature), TR_NOOP("ключ ЭП")},
    {static_cast<int>(lyxKindKeyAdmin), TR_NOOP("администратор средств управления ключами")},
};

// The array size is deduced from the table, so rows can be added without keeping a count. A
// missing value gives null, which sends the callers to their fallback text.
template <std::size_t N>
const char* findText(const TCodeText (&table)[N], int value) {
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.text;
    return nullptr;
}

}  // namespace

// Bit 0x100 is dropped for the lookup only: 0x2101 finds the row of 0x2001. The fallback prints
// the status with that bit still in it, so an unknown 0x2109 appears as 8457.
std::string getXStatusText(int status) {
    if (const char* text = findText(kStatusTexts, status & ~0x100))
        return vdnTranslateString(text);
    return tcs::format(vdnTranslateString("Неизвестный статус (%d)"), status);
}

std::string getRevokedReason(int reason) {
    if (const char* text = findText(kReasonTexts, reason))
        return vdnTranslateString(text);
    return tcs::format(vdnTranslateString("Неизвестная причина (%d)"), reason);
}

// Named flags come first, in table order, followed by set bits that have no row, in ascending
// order. A value of 0 gives an empty string.
std::string getFlagsDescriprion(std::uint32_t flags) {
    std::string text;
    std::uint32_t named = 0;
    for (const auto& entry : kFlagTexts) {
        auto bit = static_cast<std::uint32_t>(entry.value);
        // Collected before the test, so that named covers every bit of the table whether it is set
        // in flags or not.
        named |= bit;
        if (!(flags & bit))
            continue;
        if (!text.empty())
            text += ", ";
        text += vdnTranslateString(entry.text);
    }
    for (int bit = 0; bit < 32; ++bit) {
        // The unsigned 1u keeps the shift to bit 31 well defined. If bit 20 is set and has no row,
        // it is shown by its number, 20.
        std::uint32_t mask = 1u << bit;
        if (!(flags & mask) || (named & mask))
            continue;
        if (!text.empty())
            text += ", ";
        text += tcs::format(vdnTranslateString("роль %d"), bit);
    }
    return text;
}

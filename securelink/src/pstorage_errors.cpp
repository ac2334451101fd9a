#include "pstorage_errors.h"

#include <baselib/messages.h>
#include <baselib/translation.h>

namespace {

constexpr std::uint32_t kPStorageFacility = 0x00E00000u;

constexpr TCodeText kPStorageErrorTexts[] = {
    {0xC0E00001u, TR_NOOP("Доступ к данным запрещен")},
    {0xC0E00002u, TR_NOOP("Контейнер с заданным именем отсутствует")},
    {0xC0E00003u, TR_NOOP("Недостаточно памяти для выполнения операции")},
    {0xC0E00004u, TR_NOOP("Ошибка чтения данных")},
    {0xC0E00005u, TR_NOOP("Ошибка записи данных")},
    {0xC0E00006u, TR_NOOP("Неверный дескриптор")},
    {0xC0E00007u, TR_NOOP("Неверный параметр функции")},
    {0xC0E00008u, TR_NOOP("Служба хранения данных не загружена")},
};

TCString pStorageErrorText(TResult code) {
    return codeTextOf(kPStorageErrorTexts, code, TR_NOOP("Неизвестный код ошибки"));
}

}  // namespace

void installPStorageErrorTexts() {
    BLIB_AddFacilityMessages(kPStorageFacility, pStorageErrorText, "PST",
                             TR_NOOP("Работа со службой  хранения данных"));
}

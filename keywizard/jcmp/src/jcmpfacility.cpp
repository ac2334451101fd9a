// Texts of the "jCMP" facility: socket errors by their Windows Sockets number, everything else by
// the whole code.
#include "baselib/messages.h"
#include "baselib/sockerr.h"
#include "baselib/translation.h"
#include "jcmp/jcmpclient.h"

namespace {

// The low 20 bits, the same ones jcmpCodeOf keeps when it makes a code, so the number can be taken
// back out: 0xC0C00194 gives 0x194, which is HTTP 404.
constexpr std::uint32_t kCodeNumberMask = 0xFFFFFu;
// The comparison below is strict, so 10000 itself is still looked up in the table and 10001 is the
// first number treated as a socket error.
constexpr std::uint32_t kFirstSocketNumber = 10000;

// The rows from 0x190 to 0x1FB stand for HTTP statuses 400 to 507, and those from 0x320 up are
// outcomes of the client itself. Some numbers in between have no row, for example 0x192 (402); the
// last line of jcmpCodeText supplies a general text for such codes.
constexpr TCodeText kCodeTexts[] = {
    {0xC0C00190u, TR_NOOP("Неверный запрос")},
    {0xC0C00191u, TR_NOOP("Клиент не авторизован")},
    {0xC0C00193u, TR_NOOP("Доступ запрещен")},
    {0xC0C00194u, TR_NOOP("Ресурс не найден")},
    {0xC0C00195u, TR_NOOP("Метод не поддерживается")},
    {0xC0C00196u, TR_NOOP("Не приемлемо")},
    {0xC0C00197u, TR_NOOP("Необходима прокси авторизация")},
    {0xC0C00198u, TR_NOOP("Таймаут обработки запроса")},
    {0xC0C00199u, TR_NOOP("Конфликт использования  ресурса")},
    {0xC0C0019Au, TR_NOOP("Ресурс удалён")},
    {0xC0C0019Bu, TR_NOOP("Необходим размер контента")},
    {0xC0C0019Cu, TR_NOOP("Ложное условие в заголовке")},
    {0xC0C0019Du, TR_NOOP("Запрошены слишком большие данные")},
    {0xC0C0019Eu, TR_NOOP("Запрашиваемый URI слишком длинный")},
    {0xC0C0019Fu, TR_NOOP("Неподдерживаемый тип данных")},
    {0xC0C001A0u, TR_NOOP("Запрашиваемый диапазон не достижим")},
    {0xC0C001A1u, TR_NOOP("Ожидаемое не приемлемо")},
    {0xC0C001F4u, TR_NOOP("Внутренняя ошибка сервера")},
    {0xC0C001F5u, TR_NOOP("Не реализовано")},
    {0xC0C001F6u, TR_NOOP("Плохой шлюз")},
    {0xC0C001F7u, TR_NOOP("Сервис недоступен")},
    {0xC0C001F8u, TR_NOOP("Таймаут ожидания ответа шлюза")},
    {0xC0C001F9u, TR_NOOP("Версия HTTP протокола не поддерживается")},
    {0xC0C001FBu, TR_NOOP("Переполнение хранилища")},
    {0xC0C00320u, TR_NOOP("Сессия не инциализирована")},
    {0xC0C00321u, TR_NOOP("Ошибка разбора данных")},
    {0xC0C00322u, TR_NOOP("Отсутсвуют необходимые значения в отклике службы")},
    {0xC0C00324u, TR_NOOP("Размер буфера меньше требуемого")},
    {0xC0C00325u, TR_NOOP("Ошибка создания файла журнала")},
    {0xC0C00326u, TR_NOOP("Параметр задан неверно")},
    {0xC0C00327u, TR_NOOP("LyX_jCMP_INDY_EXCEPTION")},
    {0xC0C00328u, TR_NOOP("LyX_jCMP_COMMON_EXCEPTION")},
    {0xC0C00329u, TR_NOOP("Неверный дескриптор объекта")},
    {0xC0C0032Au, TR_NOOP("Отсутствует контейнер личных ключей")},
    {0xC0C0032Bu, TR_NOOP("Ошибка загрузки файла")},
    {0xC0C0032Cu, TR_NOOP("Ошибка сохранения файла")},
    {0xC0C0032Du, TR_NOOP("Операция отменена")},
};

}  // namespace

TCString jcmpCodeText(TResult code) {
    const std::uint32_t number = code & kCodeNumberMask;
    // Socket numbers are split off first because the table has no rows for them. 0xC0C0274C holds
    // 10060, which is WSAETIMEDOUT, and takes the special text; 0xC0C00194 holds 404 and goes on
    // to the table.
    if (number > kFirstSocketNumber) {
        // The service client's table names the time-out after the shutdown error.
        if (number == WSAETIMEDOUT)
            return vdnTranslateString("WSAESHUTDOWN:Истекло время ожидания");
        return wsaErrorText(static_cast<int>(number));
    }
    return codeTextOf(kCodeTexts, code, TR_NOOP("Неопределенный код ошибки"));
}

void registerJcmpFacility() {
    // jcmpCodeText goes in as a callback, so no text is chosen or translated here.
    BLIB_AddFacilityMessages(kJcmpFacility, jcmpCodeText, "jCMP", TR_NOOP("jCMP-сервер"));
}

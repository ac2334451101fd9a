// The texts of the Windows Sockets error numbers, shared by every facility that reports them.
#include "baselib/messages.h"
#include "baselib/sockerr.h"
#include "baselib/translation.h"

namespace {

// Each row pairs a socket error number with a text made of a symbolic name, a colon and a Russian
// message. Some numbers share a text, so the number cannot be recovered from it: 10014 and 10022
// read the same, as do 10048 and 10056. The rows are not in ascending order (10045 stands before
// 10039), so a lookup must not rely on sorting, as a binary search would. Numbers may be absent:
// 10036 has no row. The 10055 text is two adjacent literals that the language joins, so the space
// ending the first one is needed.
constexpr TCodeText kWsaErrorTexts[] = {
    {10013, TR_NOOP("WSAEACCES:Доступ запрещен")},
    {10014, TR_NOOP("WSAEFAULT:Неверно заданы параметры")},
    {10022, TR_NOOP("WSAEFAULT:Неверно заданы параметры")},
    {10035,
     TR_NOOP("WSAEWOULDBLOCK:Нет возможности в данное время осуществить требуемую операцию")},
    {10037, TR_NOOP("WSAEALREADY:Требуемая процедура уже выполняется")},
    {10038, TR_NOOP("WSAEOPNOTSUPP:Требуемые функции не поддерживаются")},
    {10045, TR_NOOP("WSAEOPNOTSUPP:Требуемые функции не поддерживаются")},
    {10039, TR_NOOP("WSAEDESTADDRREQ:Неверно указан адрес получателя")},
    {10040, TR_NOOP("WSAEMSGSIZE:Слишком большой размер передаваемых данных")},
    {10042, TR_NOOP("WSAESOCKTNOSUPPORT:Неверно заданы опции или тип соединения")},
    {10044, TR_NOOP("WSAESOCKTNOSUPPORT:Неверно заданы опции или тип соединения")},
    {10043,
     TR_NOOP("WSAEPROTONOSUPPORT:Для данного соединения выбранный протокол не поддерживается")},
    {10046,
     TR_NOOP("WSAEPROTONOSUPPORT:Для данного соединения выбранный протокол не поддерживается")},
    {10047, TR_NOOP("WSAEAFNOSUPPORT:Неверно указан протокол соединения")},
    {10048, TR_NOOP("WSAEADDRINUSE:Соединение с указанными параметрами уже существует")},
    {10056, TR_NOOP("WSAEADDRINUSE:Соединение с указанными параметрами уже существует")},
    {10049, TR_NOOP("WSAEADDRNOTAVAIL:Невозможно создать соединение с указанными параметрами")},
    {10050, TR_NOOP("WSAENETDOWN:Погибла сетка")},
    {10051, TR_NOOP("WSAENETUNREACH:Попытка доступа к несуществующей сети")},
    {10052, TR_NOOP("WSAENETRESET:Соединение оборвано сетью")},
    {10053, TR_NOOP("WSAECONNABORTED:Обрыв соединения")},
    {10054, TR_NOOP("WSAECONNRESET:Cоединение закрыто сервером")},
    {10055, TR_NOOP("WSAENOBUFS:Ошибка создания сетевой очереди сообщений (Возможно, необходимо "
                    "перегрузить операционную систему)")},
    {10057, TR_NOOP("WSAENOTCONN:Соединение не установлено")},
    {10058, TR_NOOP("WSAESHUTDOWN:Соединение уже закрыто")},
    {10060, TR_NOOP("WSAETIMEDOUT:Истекло время ожидания")},
    {10061, TR_NOOP("WSAECONNREFUSED:В соединении отказано (возможно, не загружен сервер)")},
    {10064, TR_NOOP("WSAEHOSTDOWN:Сервер прекратил свою работу")},
    {10065, TR_NOOP("WSAEHOSTUNREACH:Попытка открыть несуществующее соединение")},
    {10091, TR_NOOP("WSASYSNOTREADY:Ошибка инициализации сетевой поддержки")},
    {10092, TR_NOOP("WSAVERNOTSUPPORTED:Неверная версия WS2_32.DLL")},
    {10093, TR_NOOP("WSANOTINITIALISED:Не инициализирована поддержка соединений")},
    {11001, TR_NOOP("WSAHOST_NOT_FOUND:Хост соединения не найден")},
    {11002, TR_NOOP("WSATRY_AGAIN:Попытайтесь установить соединение позже")},
    {11004, TR_NOOP("WSANO_DATA:Отсутсвуют данные для запроса данного типа")},
};

}  // namespace

// Looks the number up in its unsigned form. A negative input becomes a large value, -1 turning
// into 4294967295, and so matches no row of the table. The last argument is a general message,
// "internal system error", which has no symbolic name in front, unlike the texts in the table.
TCString wsaErrorText(int wsaError) {
    return codeTextOf(kWsaErrorTexts, static_cast<std::uint32_t>(wsaError),
                      TR_NOOP("Внутренняя ошибка системы"));
}

// Texts of the SRV facility's codes and of Windows Sockets errors.
#include "securelink/errors.h"

#include <algorithm>
#include <array>

#include <baselib/messages.h>
#include <baselib/sockerr.h>
#include <baselib/translation.h>

namespace {

constexpr TCodeText kSocketErrorTexts[] = {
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

constexpr TCodeText kOwnErrorTexts[] = {
    {0xC0500001u, TR_NOOP("Сервер не загружен")},
    {0xC0500002u, TR_NOOP("Cервер занят")},
    {0xC0500003u, TR_NOOP("Сервер справочника не инициализирован")},
    {0xC0500004u, TR_NOOP("Ошибка инициализации клиента")},
    {0xC0500005u, TR_NOOP("Клиент не зарегистрирован на сервере")},
    {0xC0500006u, TR_NOOP("Неверное имя клиента")},
    {0xC0500007u, TR_NOOP("Неверный код запроса")},
    {0xC0500008u, TR_NOOP("Доступ к серверу запрещен")},
    {0xC0500009u, TR_NOOP("Для получения данной информации  недостаточно прав доступа")},
    {0xC050000Au, TR_NOOP("Нарушена целостность принятых данных")},
    {0xC050000Bu, TR_NOOP("Неверный формат принятых данных")},
    {0xC050000Cu, TR_NOOP("АРМ администратора уже подключен к серверу")},
    {0xC050000Du, TR_NOOP("Отcутствуют необходимые параметры конфигурации или системы")},
    {0xC050000Eu, TR_NOOP("В запросе отсутствуют необходимые параметры")},
    {0xC050000Fu, TR_NOOP("Неизвестный тип отклика сервера")},
    {0xC0500010u, TR_NOOP("Превышен лимит неактивности клиента")},
    {0xC0500011u, TR_NOOP("Обслуживание клиентов остановлено")},
    {0xC0500012u, TR_NOOP("Неверно заданы адрес/порт сервера")},
    {0xC0500013u, TR_NOOP("Соединение занято обслуживанием другого потока")},
    {0xC0500014u, TR_NOOP("Ошибка чтения данных")},
    {0xC0500015u, TR_NOOP("Ошибка записи данных")},
    {0xC0500016u, TR_NOOP("Загруженный конейнер имеет недопустимые параметры")},
    {0xC0500017u, TR_NOOP("Ошибка инициализации WinSock")},
    {0xC0500018u, TR_NOOP("Время ожидания запроса истекло")},
    {0xC0500019u, TR_NOOP("Не выделен буфер для чтения данных")},
    {0xC050001Au, TR_NOOP("Аутентификационные данные неверны")},
    {0xC050001Bu, TR_NOOP("Неверный тип клиента ")},
    {0xC050001Cu, TR_NOOP("Клиент не аутентифицирован")},
    {0xC050001Du, TR_NOOP("Не найден сертифкат для проверки аутентификационных данных")},
    {0xC050001Eu, TR_NOOP("Сервер уже загружен")},
    {0xC050001Fu, TR_NOOP("Внутренний сбой в работе сервера")},
    {0xC0500020u, TR_NOOP("Соединение со данным клиентом уже существует")},
    {0xC0500021u, TR_NOOP("Обслуживание клиентов приостановлено")},
    {0xC0500022u, TR_NOOP("Клиент не инициализирован")},
    {0xC0500023u, TR_NOOP("Отсутсвует подключение к сервреру")},
    {0xC0500024u,
     TR_NOOP("Версия подключаемого клиента не совместима с текущей версией сервера приложений")},
    {0xC0500026u, TR_NOOP("Неверный дескриптор соединения")},
    {0xC0500027u, TR_NOOP("Версия сервера приложений не совместима с текущей версией клиента")},
    {0xC0500028u, TR_NOOP("Данный запрос не обслуживается текущей версией сервера приложений")},
};

// Windows Sockets numbers whose code means the connection is gone.
constexpr std::array<int, 9> kBreakingErrors = {WSAEACCES,       WSAENETDOWN,   WSAENETRESET,
                                                WSAECONNABORTED, WSAECONNRESET, WSAETIMEDOUT,
                                                WSAECONNREFUSED, WSAEHOSTDOWN,  WSANO_DATA};

}  // namespace

TCString getWSAError(int wsaError) {
    return codeTextOf(kSocketErrorTexts, static_cast<std::uint32_t>(wsaError),
                      TR_NOOP("Внутренняя ошибка системы"));
}

TCString csGetErrorText(TResult code) {
    return codeTextOf(kOwnErrorTexts, code, TR_NOOP("Неизвестный код ошибки"));
}

bool isCSError(TResult code) {
    return (code & 0x1FF00000u) == kSrvFacility;
}

TCString getCSocErrorText(TResult code) {
    if (!isCSError(code)) {
        return vdnTranslateString("Неверный код ошибки");
    }
    if (socketErrorOf(code) > 10000) {
        return getWSAError(socketErrorOf(code));
    }
    return csGetErrorText(code);
}

TCString getCServerErrorText(TResult code) {
    if (isCSError(code)) {
        return getCSocErrorText(code);
    }
    return vdnTranslateString("Неизвестный источник ошибки.");
}

TResult checkBreakConnection(TResult code) {
    if (!isCSError(code)) {
        return 0;
    }
    const int number = socketErrorOf(code);
    const bool breaking =
        std::find(kBreakingErrors.begin(), kBreakingErrors.end(), number) != kBreakingErrors.end();
    return breaking ? code : 0;
}

void installErrorFunc() {
    BLIB_AddFacilityMessages(kSrvFacility, getCSocErrorText, "SRV", TR_NOOP("Сервер"));
}

void uninstallErrorFunc() {}

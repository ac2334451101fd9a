// Texts of the SRV facility's codes and of Windows Sockets errors.
#include "securelink/errors.h"

#include <algorithm>
#include <array>

#include <baselib/messages.h>
#include <baselib/sockerr.h>
#include <baselib/translation.h>

namespace {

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
    return wsaErrorText(wsaError);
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

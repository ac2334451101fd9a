// Texts of the token driver's codes and of the PKCS#11 return values they carry.
#include "tokenstore/codes.h"

#include <array>
#include <cstdio>

#include "baselib/messages.h"
#include "baselib/translation.h"

namespace {

// Translates between PKCS#11 return values and the system's result codes, and gives those codes
// readable texts. A module's return value is packed into a code by p11ResultCode and unpacked by
// p11ReturnValueOf when its text is wanted. getTokenStoreErrorText looks in the driver's own table
// first, then in the table of return values, and ends with a general text that shows the code. The
// tables are constant, so lookups share no changing state. Registration hands the lookup function
// to the message registry, which reaches the texts through it.
constexpr TCodeText kOwnCodeTexts[] = {
    {kP11NoModulePath, TR_NOOP("Не задан путь к модулю PKCS#11")},
    {kP11ModuleNotLoaded, TR_NOOP("Не удалось загрузить модуль PKCS#11")},
    {kP11NoFunctionList, TR_NOOP("Файл не является модулем PKCS#11")},
    {kP11LibraryNotReady, TR_NOOP("Модуль PKCS#11 не загружен")},
    {kP11SlotNotFound, TR_NOOP("Слот PKCS#11 не найден или не содержит токена")},
    {kP11TokenNotFound, TR_NOOP("HSM-токен с указанным именем не подключен")},
    {kP11NoSession, TR_NOOP("Сеанс работы с токеном не открыт")},
    {kP11ObjectNotFound, TR_NOOP("Объект не найден на токене")},
    {kP11BadKeyData, TR_NOOP("Неверный формат ключа или сертификата")},
    {kP11CryptoFailed, TR_NOOP("Ошибка криптографической операции")},
    {kP11EmptyPin, TR_NOOP("PIN-код не задан")},
    {kP11BadArgument, TR_NOOP("Неверный параметр операции с токеном")},
    {kP11TokenNotInitialized, TR_NOOP("Токен не инициализирован")},
    {kP11VendorError, TR_NOOP("Ошибка модуля PKCS#11, определенная производителем")},
};

// One row of the return value table. The name is printed as it stands, while the text is a
// translation key that goes through vdnTranslateString at lookup.
struct ReturnValueText {
    CK_RV rv;
    const char* name;
    const char* text;
};

// The array takes its size from the rows, and the search compares them one by one, so their order
// is free as long as no value appears twice. CKR_OK has no row because the callers deal with it
// beforehand. A value left out still gets its own code and a hexadecimal name; only its
// explanation becomes the general one.
constexpr std::array kReturnValueTexts{
    ReturnValueText{CKR_CANCEL, "CKR_CANCEL", TR_NOOP("Операция отменена")},
    ReturnValueText{CKR_HOST_MEMORY, "CKR_HOST_MEMORY", TR_NOOP("Недостаточно памяти")},
    ReturnValueText{CKR_SLOT_ID_INVALID, "CKR_SLOT_ID_INVALID", TR_NOOP("Неверный номер слота")},
    ReturnValueText{CKR_GENERAL_ERROR, "CKR_GENERAL_ERROR", TR_NOOP("Общая ошибка модуля")},
    ReturnValueText{CKR_FUNCTION_FAILED, "CKR_FUNCTION_FAILED",
                    TR_NOOP("Функция завершилась с ошибкой")},
    ReturnValueText{CKR_ARGUMENTS_BAD, "CKR_ARGUMENTS_BAD", TR_NOOP("Неверные аргументы")},
    ReturnValueText{CKR_ATTRIBUTE_READ_ONLY, "CKR_ATTRIBUTE_READ_ONLY",
                    TR_NOOP("Атрибут доступен только для чтения")},
    ReturnValueText{CKR_ATTRIBUTE_SENSITIVE, "CKR_ATTRIBUTE_SENSITIVE",
                    TR_NOOP("Атрибут не может быть прочитан")},
    ReturnValueText{CKR_ATTRIBUTE_TYPE_INVALID, "CKR_ATTRIBUTE_TYPE_INVALID",
                    TR_NOOP("Неверный тип атрибута")},
    ReturnValueText{CKR_ATTRIBUTE_VALUE_INVALID, "CKR_ATTRIBUTE_VALUE_INVALID",
                    TR_NOOP("Неверное значение атрибута")},
    ReturnValueText{CKR_DATA_INVALID, "CKR_DATA_INVALID", TR_NOOP("Неверные данные")},
    ReturnValueText{CKR_DATA_LEN_RANGE, "CKR_DATA_LEN_RANGE", TR_NOOP("Неверная длина данных")},
    ReturnValueText{CKR_DEVICE_ERROR, "CKR_DEVICE_ERROR", TR_NOOP("Ошибка устройства")},
    ReturnValueText{CKR_DEVICE_MEMORY, "CKR_DEVICE_MEMORY",
                    TR_NOOP("Недостаточно памяти на устройстве")},
    ReturnValueText{CKR_DEVICE_REMOVED, "CKR_DEVICE_REMOVED", TR_NOOP("Устройство отключено")},
    ReturnValueText{CKR_FUNCTION_NOT_SUPPORTED, "CKR_FUNCTION_NOT_SUPPORTED",
                    TR_NOOP("Функция не поддерживается")},
    ReturnValueText{CKR_KEY_HANDLE_INVALID, "CKR_KEY_HANDLE_INVALID",
                    TR_NOOP("Неверный дескриптор ключа")},
    ReturnValueText{CKR_KEY_TYPE_INCONSISTENT, "CKR_KEY_TYPE_INCONSISTENT",
                    TR_NOOP("Тип ключа не соответствует механизму")},
    ReturnValueText{CKR_KEY_FUNCTION_NOT_PERMITTED, "CKR_KEY_FUNCTION_NOT_PERMITTED",
                    TR_NOOP("Ключ не допускает этой операции")},
    ReturnValueText{CKR_MECHANISM_INVALID, "CKR_MECHANISM_INVALID",
                    TR_NOOP("Механизм не поддерживается")},
    ReturnValueText{CKR_MECHANISM_PARAM_INVALID, "CKR_MECHANISM_PARAM_INVALID",
                    TR_NOOP("Неверные параметры механизма")},
    ReturnValueText{CKR_OBJECT_HANDLE_INVALID, "CKR_OBJECT_HANDLE_INVALID",
                    TR_NOOP("Неверный дескриптор объекта")},
    ReturnValueText{CKR_OPERATION_ACTIVE, "CKR_OPERATION_ACTIVE",
                    TR_NOOP("Операция уже выполняется")},
    ReturnValueText{CKR_PIN_INCORRECT, "CKR_PIN_INCORRECT", TR_NOOP("Неверный PIN-код")},
    ReturnValueText{CKR_PIN_INVALID, "CKR_PIN_INVALID", TR_NOOP("Недопустимый PIN-код")},
    ReturnValueText{CKR_PIN_LEN_RANGE, "CKR_PIN_LEN_RANGE", TR_NOOP("Недопустимая длина PIN-кода")},
    ReturnValueText{CKR_PIN_EXPIRED, "CKR_PIN_EXPIRED", TR_NOOP("Срок действия PIN-кода истек")},
    ReturnValueText{CKR_PIN_LOCKED, "CKR_PIN_LOCKED", TR_NOOP("PIN-код заблокирован")},
    ReturnValueText{CKR_SESSION_CLOSED, "CKR_SESSION_CLOSED", TR_NOOP("Сеанс закрыт")},
    ReturnValueText{CKR_SESSION_COUNT, "CKR_SESSION_COUNT",
                    TR_NOOP("Слишком много открытых сеансов")},
    ReturnValueText{CKR_SESSION_HANDLE_INVALID, "CKR_SESSION_HANDLE_INVALID",
                    TR_NOOP("Неверный дескриптор сеанса")},
    ReturnValueText{CKR_SESSION_READ_ONLY, "CKR_SESSION_READ_ONLY",
                    TR_NOOP("Сеанс открыт только для чтения")},
    ReturnValueText{CKR_SESSION_EXISTS, "CKR_SESSION_EXISTS",
                    TR_NOOP("С токеном уже открыт сеанс")},
    ReturnValueText{CKR_SESSION_READ_ONLY_EXISTS, "CKR_SESSION_READ_ONLY_EXISTS",
                    TR_NOOP("Открыт сеанс только для чтения")},
    ReturnValueText{CKR_SESSION_READ_WRITE_SO_EXISTS, "CKR_SESSION_READ_WRITE_SO_EXISTS",
                    TR_NOOP("Открыт сеанс администратора")},
    ReturnValueText{CKR_SIGNATURE_INVALID, "CKR_SIGNATURE_INVALID", TR_NOOP("Неверная подпись")},
    ReturnValueText{CKR_TEMPLATE_INCOMPLETE, "CKR_TEMPLATE_INCOMPLETE",
                    TR_NOOP("Неполный шаблон объекта")},
    ReturnValueText{CKR_TEMPLATE_INCONSISTENT, "CKR_TEMPLATE_INCONSISTENT",
                    TR_NOOP("Противоречивый шаблон объекта")},
    ReturnValueText{CKR_TOKEN_NOT_PRESENT, "CKR_TOKEN_NOT_PRESENT", TR_NOOP("Токен отсутствует")},
    ReturnValueText{CKR_TOKEN_NOT_RECOGNIZED, "CKR_TOKEN_NOT_RECOGNIZED",
                    TR_NOOP("Токен не распознан")},
    ReturnValueText{CKR_TOKEN_WRITE_PROTECTED, "CKR_TOKEN_WRITE_PROTECTED",
                    TR_NOOP("Токен защищен от записи")},
    ReturnValueText{CKR_USER_ALREADY_LOGGED_IN, "CKR_USER_ALREADY_LOGGED_IN",
                    TR_NOOP("Вход на токен уже выполнен")},
    ReturnValueText{CKR_USER_NOT_LOGGED_IN, "CKR_USER_NOT_LOGGED_IN",
                    TR_NOOP("Требуется вход на токен")},
    ReturnValueText{CKR_USER_PIN_NOT_INITIALIZED, "CKR_USER_PIN_NOT_INITIALIZED",
                    TR_NOOP("PIN-код пользователя не задан")},
    ReturnValueText{CKR_USER_TYPE_INVALID, "CKR_USER_TYPE_INVALID",
                    TR_NOOP("Неверный тип пользователя")},
    ReturnValueText{CKR_USER_ANOTHER_ALREADY_LOGGED_IN, "CKR_USER_ANOTHER_ALREADY_LOGGED_IN",
                    TR_NOOP("На токен уже вошел другой пользователь")},
    ReturnValueText{CKR_DOMAIN_PARAMS_INVALID, "CKR_DOMAIN_PARAMS_INVALID",
                    TR_NOOP("Неверные параметры ключа")},
    ReturnValueText{CKR_BUFFER_TOO_SMALL, "CKR_BUFFER_TOO_SMALL",
                    TR_NOOP("Недостаточный размер буфера")},
    ReturnValueText{CKR_CRYPTOKI_NOT_INITIALIZED, "CKR_CRYPTOKI_NOT_INITIALIZED",
                    TR_NOOP("Модуль PKCS#11 не инициализирован")},
    ReturnValueText{CKR_CRYPTOKI_ALREADY_INITIALIZED, "CKR_CRYPTOKI_ALREADY_INITIALIZED",
                    TR_NOOP("Модуль PKCS#11 уже инициализирован")},
};

// Serves two cases: a return value without a row, and a code of this facility that matches neither
// a known condition nor a return value.
constexpr const char* kUnknownReturnValueText = TR_NOOP("Неизвестная ошибка модуля PKCS#11");

// The result points into the constant table and stays valid for the whole run; callers must be
// ready for null.
const ReturnValueText* findReturnValue(CK_RV rv) {
    for (const auto& entry : kReturnValueTexts) {
        if (entry.rv == rv) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

TResult p11ResultCode(CK_RV rv) {
    // Success has to leave first: 0 would otherwise be packed as 0xC0A08000, an error.
    if (rv == CKR_OK) {
        return kResultOk;
    }
    // From 0x8000 on, a value would collide with the marker bit or spill into the facility bits,
    // so all of these share one code. 0x80000001, for example, becomes 0xC0A07FFF, and the
    // module's own number cannot be recovered from it.
    if (rv >= kP11ReturnValueBase) {
        return kP11VendorError;
    }
    // The value is below 0x8000 here, so the cast loses nothing. CKR_BUFFER_TOO_SMALL, 0x150,
    // becomes 0x8150 and then the code 0xC0A08150.
    return makeErrorCode(kP11Facility, kP11ReturnValueBase | static_cast<std::uint32_t>(rv));
}

// Undoes p11ResultCode for values below 0x8000. CKR_OK is an ambiguous answer: it stands for
// success, a foreign code, a condition of the driver itself or a vendor error, so it must not be
// read as proof that a call succeeded.
CK_RV p11ReturnValueOf(TResult code) {
    if (!isErrorCode(code) || facilityOf(code) != kP11Facility) {
        return CKR_OK;
    }
    const std::uint32_t condition = code & 0xFFFFu;
    // The marker bit 0x8000 separates the two ranges. kP11SlotNotFound has condition 0x0005 and
    // the vendor error 0x7FFF; neither has the bit, so neither yields a return value.
    if (code == kP11VendorError || (condition & kP11ReturnValueBase) == 0) {
        return CKR_OK;
    }
    // Clearing the marker restores the value: 0x8150 gives 0x150. The bare code 0xC0A08000 gives
    // 0, which callers read as no return value.
    return condition & ~kP11ReturnValueBase;
}

TCString p11ReturnValueName(CK_RV rv) {
    if (rv == CKR_OK) {
        return "CKR_OK";
    }
    if (const auto* entry = findReturnValue(rv)) {
        return entry->name;
    }
    // An unlisted value keeps its number in the name: 8 gives "CKR_0x8". The cast matches the
    // length that %lX expects.
    return tcs::format("CKR_0x%lX", static_cast<unsigned long>(rv));
}

TCString getTokenStoreErrorText(TResult code) {
    // Only the facility is tested, not the severity. kP11TokenHasKeys belongs to another facility
    // and so gets an empty text.
    if (facilityOf(code) != kP11Facility) {
        return {};
    }
    // This table has to be asked before the return values: it holds the text of kP11VendorError,
    // which carries no return value and would otherwise end in the general text below.
    if (TCString own = codeTextOf(kOwnCodeTexts, code); !own.empty()) {
        return own;
    }
    if (const CK_RV rv = p11ReturnValueOf(code); rv != CKR_OK) {
        // The entry may be null for an unlisted value. The text is then the general one, but the
        // name in front still shows the number.
        const auto* entry = findReturnValue(rv);
        return p11ReturnValueName(rv) + ": " +
               vdnTranslateString(entry ? entry->text : kUnknownReturnValueText);
    }
    // Reached by codes of this facility that nothing above recognises, such as 0xC0A000FF; the
    // full code is appended so that the message can still be traced.
    return tcs::format("%s (0x%08X)", vdnTranslateString(kUnknownReturnValueText), code);
}

void registerTokenStoreMessages() {
    // The registry receives the function, not finished texts, so each return value text is
    // translated when it is asked for and follows the language current at that moment.
    BLIB_AddFacilityMessages(kP11Facility, getTokenStoreErrorText, "P11",
                             TR_NOOP("Работа с PKCS#11-токенами"));
}
